#include "components/CameraComponent.h"

#include <glm/gtc/matrix_transform.hpp>

namespace orv {

CameraComponent* mainCamera = nullptr;

// Placeholder until the rendering subsystem lands.
CameraComponent::CameraComponent() { mainCamera = this; }

CameraComponent::~CameraComponent() {
    if (mainCamera == this) mainCamera = nullptr;
}

void CameraComponent::setProjection(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    _projection = glm::perspective(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
}

}  // namespace orv
