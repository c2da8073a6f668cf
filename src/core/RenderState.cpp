#include "core/RenderState.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "Game.h"
#include "components/CameraComponent.h"
#include "components/LightComponent.h"
#include "core/DrawQueue.h"
#include "core/Lights.h"
#include "core/RenderScale.h"
#include "core/SceneTarget.h"

namespace orv {

void applyDefaultGLState() {
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void createLightsBuffer() {
    if (lightsBuffer != 0) return;
    glGenBuffers(1, &lightsBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, lightsBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, lightBlockData, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void uploadLights() {
    // Only 16 records fit the block. Lights beyond them (in activation order) are left out, and
    // the first time that happens it is said once.
    static bool reportedOverflow = false;
    if (activeLightCount > kMaxLights && !reportedOverflow) {
        reportedOverflow = true;
        std::cout << "More than " << kMaxLights << " active lights (" << activeLightCount << "): only the first "
                  << kMaxLights << " light the scene" << std::endl;
    }
    int32_t count = std::min<int32_t>(lightsInBlock(), static_cast<int32_t>(activeLights.size()));
    for (int32_t j = 0; j < count; ++j) {
        if (activeLights[j] == nullptr) continue;
        LightData record{};
        lightBlockData[j] = activeLights[j]->getLightData(record);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, lightsBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, nullptr, GL_STREAM_DRAW);  // orphan the old storage
    glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, lightBlockData, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // The programs read the block at binding 0; other GL users (overlay, 2-D drawing) may have
    // used that binding point since the last pass.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, lightsBuffer);
}

void Game::renderScene(bool pixels) {
    // Copy: cameras started or destroyed during the pass do not disturb the walk.
    std::vector<CameraComponent*> cameras = cameraList;
    // Below a render scale of 1 the pass draws into the off-screen target, brought to the
    // window's size at the end by the chosen filter; at 1 it draws straight to the window. A frame without pixels (fast
    // replay) touches neither.
    const sf::Vector2u window = getSize();
    const bool scaled = pixels && sceneTarget().begin(window.x, window.y, renderScale(), upscaleFilter());
    if (pixels) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendEquation(GL_FUNC_ADD);
    // The overlay and the 2-D drawing of the last frame changed the program behind the
    // materials' back: the first draw of this pass must select its program again.
    boundProgram = -1;

    Registry& reg = registry();
    for (CameraComponent* camera : cameras) {
        // A camera destroyed earlier in this pass (still allocated until the deletion phase)
        // takes no further part.
        if (std::find(cameraList.begin(), cameraList.end(), camera) == cameraList.end()) continue;
        camera->onRender();
        // Every pass draws with the render camera's matrices (the main camera, or the camera that
        // stands in for it: see renderCamera), whichever camera started the pass. Its view is
        // refreshed here too, not only in its own pass: cameras pass in start order and the main
        // camera is normally the newest, so an earlier camera's pass would otherwise draw with
        // the view of the previous frame. The depth buffer is cleared once per frame, so that
        // stale picture stays wherever the later pass does not cover it: a ghost one frame
        // behind while the player turns. Refreshing the view twice in a frame changes nothing else.
        CameraComponent* viewer = renderCamera();
        if (viewer != nullptr && viewer != camera) viewer->onRender();
        uploadLights();
        drawqueue::begin();
        reg.walkRoots([](GameObject* object) {
            if (object->_state == 0 || object->_state == 1) object->render();
        });
        // Without pixels the queued draws are dropped (a flush without a camera).
        drawqueue::flush(pixels ? renderCamera() : nullptr);
    }
    if (scaled) sceneTarget().present(window.x, window.y, upscaleFilter());
}

}  // namespace orv
