/*
 * Draws a lit mesh with three glow uniforms, read from the fields at each render() call, so the
 * queued pass can swap in snapshot values just for that call.
 */
#include "core/FluorescentMaterial.h"

#include <GL/glew.h>

namespace orv {

AbstractMaterial::Program FluorescentMaterial::program;

FluorescentMaterial::FluorescentMaterial(const std::string& diffuse, const std::string& specular,
                                         const std::string& normal) {
    fetchTextures(diffuse, specular, normal);
    buildProgram(program, "litsnfluor.vs", "litsnfluor.fs", true);
}

void FluorescentMaterial::render(MeshComponent* meshComponent, CameraComponent* camera) {
    Matrices m;
    if (!beginDraw(program, meshComponent, camera, m)) return;
    // The default strength of 2 is sent as 4; squaring also drops a negative sign.
    glUniform4f(program.glow, _glow.r, _glow.g, _glow.b, _glow.a * _glow.a);
    glUniform1f(program.selectionMult, _selectionMult);
    glUniform1f(program.reactionMult, _reactionMult);
    finishDraw(program, meshComponent);
    unbindAll(program);
}

}  // namespace orv
