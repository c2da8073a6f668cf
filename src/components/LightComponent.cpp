/*
 * Keeps a light listed in activeLights while it is enabled and turns its state into a record for
 * the lights block. Construction lists the light; disabling, onDestroy and the destructor take it
 * out, and the two helpers keep the list, its count and the change counter in step. getLightData
 * reads the owner's transform and the rendering camera's view as they stand, so both must be
 * current when it is called.
 */
#include "components/LightComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GameObject.h"
#include "components/CameraComponent.h"
#include "core/Lights.h"

namespace orv {

namespace {
void addActive(LightComponent* light) {
    activeLights.push_back(light);
    ++activeLightCount;
    ++activeLightsChanges;
}
// A light that is not listed changes nothing, so the destructor running after onDestroy does not
// lower the count twice.
void removeActive(LightComponent* light) {
    auto it = std::find(activeLights.begin(), activeLights.end(), light);
    if (it == activeLights.end()) return;
    activeLights.erase(it);
    --activeLightCount;
    ++activeLightsChanges;
}
}  // namespace

LightComponent::LightComponent(sf::Color color, float radius, float shaderParam)
    : _color(color), _radius(radius), _shaderParam(shaderParam) {
    _cosInner = _cosOuter = std::cos(3.1415927f);
    addActive(this);
}

LightComponent::~LightComponent() {
    // onDestroy normally did this; a light deleted without it must not stay in the list.
    while (std::find(activeLights.begin(), activeLights.end(), this) != activeLights.end()) removeActive(this);
}

void LightComponent::setActive(bool enabled) {
    // Without this return, enabling twice would list the light twice.
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (enabled)
        addActive(this);
    else
        removeActive(this);
}

void LightComponent::onDestroy() { removeActive(this); }

LightData& LightComponent::getLightData(LightData& record) const {
    // A light that is not on any object has no place in the world: it lights nothing.
    glm::mat4 world = _owner != nullptr ? _owner->_worldTransform : glm::mat4(1.0f);
    glm::vec3 position(world[3]);
    // With no camera the eye position stays the world position.
    glm::vec3 eye = position;
    if (CameraComponent* camera = renderCamera()) eye = glm::vec3(camera->_view * glm::vec4(position, 1.0f));
    glm::vec3 axis(world[2]);
    float length = glm::length(axis);
    // An object scaled to zero has no axis; +z then avoids dividing by zero.
    glm::vec3 direction = length > 0.0f ? axis / length : glm::vec3(0.0f, 0.0f, 1.0f);

    for (int i = 0; i < 3; ++i) {
        record.position[i] = position[i];
        record.eyePosition[i] = eye[i];
        record.direction[i] = direction[i];
    }
    constexpr float kByte = 0.003921569f;  // 1/255
    record.color[0] = _color.r * kByte;
    record.color[1] = _color.g * kByte;
    record.color[2] = _color.b * kByte;
    record.color[3] = _owner != nullptr ? _radius : 0.0f;
    record.kind = _kind;
    record.shaderParam = _shaderParam;
    record.cosInner = _cosInner;
    record.cosOuter = _cosOuter;
    return record;
}

}  // namespace orv
