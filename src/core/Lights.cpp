#include "core/Lights.h"

#include <algorithm>
#include <cmath>

namespace orv {

std::vector<LightComponent*> activeLights;
int32_t activeLightCount = 0;
LightData lightBlockData[kMaxLights] = {};
unsigned lightsBuffer = 0;
uint32_t activeLightsChanges = 0;
int32_t boundProgram = -1;

int32_t lightsInBlock() { return std::clamp(activeLightCount, 0, kMaxLights); }

float lightReach(const LightData& light, const glm::vec3& point) {
    // The falloff divides by the radius squared, so a negative radius reaches as far as its
    // positive value. A radius of 0 (and a NaN one) would divide by zero: such a light reaches
    // nothing, the limit of a radius shrinking to 0.
    double radiusSquared = static_cast<double>(light.color[3]) * light.color[3];
    if (!(radiusSquared > 0.0)) return 0.0f;
    glm::vec3 d = point - glm::vec3(light.position[0], light.position[1], light.position[2]);
    float dist = glm::length(d);

    double a = 1.0 - static_cast<double>(dist) * dist / radiusSquared;
    auto af = static_cast<float>(std::clamp(a, 0.0, 1.0));
    float falloff = af * af;
    if (falloff == 0.0f) return 0.0f;

    // At the light's own position every direction counts as on its axis.
    glm::vec3 dir(light.direction[0], light.direction[1], light.direction[2]);
    float c = dist > 0.0f ? std::clamp(glm::dot(d / dist, dir), 0.0f, 1.0f) : 1.0f;
    float lo = std::min(light.cosInner, light.cosOuter), hi = std::max(light.cosInner, light.cosOuter);
    float s;
    if (hi > lo) {
        s = std::clamp((c - lo) / (hi - lo), 0.0f, 1.0f);
        s = s * s * (3.0f - 2.0f * s);
    } else {
        s = c >= hi ? 1.0f : 0.0f;
    }
    float cone = std::clamp(s * s, 0.0f, 1.0f);
    return cone * falloff;
}

}  // namespace orv
