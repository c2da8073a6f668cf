/*
 * Draws meshes by bracketing each draw between beginDraw and finishDraw, using textures fetched at
 * construction.
 */
#include "core/TransparencyMaterial.h"

namespace orv {

// One object for all instances: every constructor passes it to buildProgram again.
AbstractMaterial::Program TransparencyMaterial::program;

TransparencyMaterial::TransparencyMaterial(const std::string& diffuse, const std::string& specular,
                                           const std::string& normal) {
    fetchTextures(diffuse, specular, normal);
    buildProgram(program, "litsn.vs", "litsntp.fs", false);
}

void TransparencyMaterial::render(MeshComponent* meshComponent, CameraComponent* camera) {
    Matrices m;
    // On false, finishDraw is skipped too.
    if (!beginDraw(program, meshComponent, camera, m)) return;
    finishDraw(program, meshComponent);
}

}  // namespace orv
