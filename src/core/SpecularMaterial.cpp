#include "core/SpecularMaterial.h"

#include <GL/glew.h>

#include "components/MeshComponent.h"
#include "core/Lights.h"
#include "core/Mesh.h"

namespace orv {

AbstractMaterial::Program SpecularMaterial::program;

SpecularMaterial::SpecularMaterial(const std::string& diffuse, const std::string& specular, const std::string& normal,
                                   int debug)
    : _debug(debug) {
    fetchTextures(diffuse, specular, normal);
    buildProgram(program, "litsn.vs", "litsn.fs", false);
}

void SpecularMaterial::render(MeshComponent* meshComponent, CameraComponent* camera) {
    Matrices m;
    if (!beginDraw(program, meshComponent, camera, m)) return;
    finishDraw(program, meshComponent);
    unbindAll(program);
    if (_debug == 0) return;

    glUseProgram(0);
    boundProgram = 0;
    glPointSize(4.0f);
    // The corners are given in normalised device coordinates. Both fixed-function matrices are
    // reset, not only the current one: the 2-D drawing of the last frame left its own there.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_POINTS);
    glColor3f(1.0f, 0.0f, 0.0f);
    const Mesh* mesh = meshOf(meshComponent);
    for (const glm::vec3& corner : mesh->_boundingBox) {
        glm::vec4 p = m.mvp * glm::vec4(corner, 1.0f);
        glVertex2f(p.x / p.w, p.y / p.w);
    }
    glEnd();
    glLoadIdentity();
    mesh->drawDebug(m.model, m.view, m.projection);
}

}  // namespace orv
