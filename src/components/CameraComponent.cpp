#include "components/CameraComponent.h"

#include <SFML/Window/VideoMode.hpp>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "GameObject.h"
#include "Settings.h"

namespace orv {

CameraComponent* mainCamera = nullptr;
std::vector<CameraComponent*> cameraList;

CameraComponent* renderCamera() {
    if (mainCamera != nullptr) return mainCamera;
    return cameraList.empty() ? nullptr : cameraList.back();
}

CameraComponent::CameraComponent() {
    if (getSettingInt("fullscreen") != 0) {
        sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        _width = static_cast<float>(desktop.width);
        _height = static_cast<float>(desktop.height);
    } else {
        _width = static_cast<float>(getSettingInt("width"));
        _height = static_cast<float>(getSettingInt("height"));
    }
    mainCamera = this;
    // A size with no aspect ratio (the window then opens at its default size) is taken as square
    // until the first resize event gives the real one.
    float aspect = _width > 0.0f && _height > 0.0f ? _width / _height : 1.0f;
    setProjection(static_cast<float>(getSettingInt("fov")), aspect, 0.1f, 1000.0f);
}

CameraComponent::~CameraComponent() {
    // onDestroy normally did this; a camera deleted without it must not stay reachable.
    cameraList.erase(std::remove(cameraList.begin(), cameraList.end(), this), cameraList.end());
    if (mainCamera == this) mainCamera = nullptr;
}

void CameraComponent::setProjection(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    float t = std::tan(fovDegrees * 0.017453292f / 2.0f);
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (aspect * t);
    p[1][1] = 1.0f / t;
    p[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    p[2][3] = -1.0f;
    p[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    bool usable = std::isfinite(p[0][0]) && std::isfinite(p[1][1]) && std::isfinite(p[2][2]) &&
                  std::isfinite(p[3][2]) && p[0][0] != 0.0f && p[1][1] != 0.0f;
    if (!usable) {
        std::cout << "Camera projection not changed: field of view " << fovDegrees << ", aspect " << aspect
                  << ", planes " << nearPlane << " ... " << farPlane << " give no usable matrix" << std::endl;
        return;
    }
    _projection = p;
}

void CameraComponent::start() { cameraList.push_back(this); }

void CameraComponent::onDestroy() {
    cameraList.erase(std::remove(cameraList.begin(), cameraList.end(), this), cameraList.end());
    if (mainCamera == this) mainCamera = nullptr;
}

void CameraComponent::onRender() {
    if (_owner == nullptr) return;
    _owner->refreshTransform(false);
    // Rotation by pi about y: the view looks down -z, the camera's object looks along +z.
    static const glm::mat4 turn = glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, -1, 0),
                                            glm::vec4(0, 0, 0, 1));
    _view = turn * glm::inverse(_owner->_worldTransform);
}

}  // namespace orv
