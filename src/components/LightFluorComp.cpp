#include "components/LightFluorComp.h"

#include <algorithm>

#include "GameObject.h"
#include "Time.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "core/Lights.h"

namespace orv {

FluorescentMaterial* LightFluorComp::currentTarget() const {
    if (_owner == nullptr) return nullptr;
    auto* mesh = _owner->getComponent<MeshComponent>();
    if (mesh == nullptr) return nullptr;
    return dynamic_cast<FluorescentMaterial*>(mesh->_material);
}

void LightFluorComp::start() { _target = currentTarget(); }

float LightFluorComp::measureLight(float x, float y, float z) {
    glm::vec3 point(x, y, z);
    float sum = 0.0f;
    // Only the records the last pass filled: activeLightCount may exceed the block's 16.
    for (int32_t j = 0; j < lightsInBlock(); ++j) {
        const LightData& light = lightBlockData[j];
        if (light.cosInner < 0.0f) continue;
        // Equal cone cosines give a hard edge there rather than a division by zero.
        sum += lightReach(light, point);
    }
    return sum;
}

float LightFluorComp::step(float lightSum, float seconds) {
    float excitation = std::clamp(lightSum * _gain, 0.0f, 1.0f);
    _level = std::clamp(_level + (excitation - _decay) * seconds, 0.0f, kMaxLevel);
    return _level;
}

void LightFluorComp::onRender() {
    _target = currentTarget();
    // Without a fluorescent material there is nothing to drive, and the level rests as well.
    if (_target == nullptr) return;
    glm::vec3 p(_owner->_worldTransform[3]);
    step(measureLight(p.x, p.y, p.z), deltaTime);
    _target->_glow = glm::vec4(_glowColor[0], _glowColor[1], _glowColor[2], _level);
}

}  // namespace orv
