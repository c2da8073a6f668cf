#include "core/RenderState.h"

#include <GL/glew.h>

#include "Game.h"

namespace orv {

// Placeholders until the rendering subsystem lands.
void applyDefaultGLState() {
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}
void createLightsBuffer() {}

void Game::renderScene() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

}  // namespace orv
