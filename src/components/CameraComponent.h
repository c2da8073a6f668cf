#pragma once
// A perspective camera. The most recently constructed camera is the main camera; a camera takes
// part in rendering from its start until its onDestroy.
#include <glm/glm.hpp>
#include <vector>

#include "DynamicBehaviour.h"

namespace orv {

class CameraComponent : public DynamicBehaviour {
public:
    CameraComponent();
    ~CameraComponent() override;

    // The perspective projection (the matrix of gluPerspective). Values that give no usable
    // matrix (zero or non-finite aspect, zero field of view, equal planes) keep the last one.
    void setProjection(float fovDegrees, float aspect, float nearPlane, float farPlane);

    void start() override;
    void onDestroy() override;
    void update() override {}
    void fixedUpdate() override {}
    // The view matrix: the camera looks along its object's +z axis with the object's +y up.
    void onRender() override;

    float _width = 0.0f;
    float _height = 0.0f;
    glm::mat4 _projection{1.0f};
    glm::mat4 _view{1.0f};
};

// The most recently constructed camera; null when there is none or it was destroyed.
extern CameraComponent* mainCamera;
// Cameras that have started, in start order.
extern std::vector<CameraComponent*> cameraList;

// The camera whose matrices every draw and the light records use: mainCamera, or, when the main
// camera was destroyed while other cameras remain, the most recently started of those (the last
// of cameraList). Null when there is no camera at all.
CameraComponent* renderCamera();

}  // namespace orv
