#pragma once
// A perspective camera. The most recently constructed camera is the main camera.
#include <glm/glm.hpp>

#include "DynamicBehaviour.h"

namespace orv {

class CameraComponent : public DynamicBehaviour {
public:
    CameraComponent();
    ~CameraComponent() override;

    void setProjection(float fovDegrees, float aspect, float nearPlane, float farPlane);

    void start() override {}
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}

    float _width = 0.0f;
    float _height = 0.0f;
    glm::mat4 _projection{1.0f};
    glm::mat4 _view{1.0f};
};

// The camera whose matrices serve every draw; null when there is none.
extern CameraComponent* mainCamera;

}  // namespace orv
