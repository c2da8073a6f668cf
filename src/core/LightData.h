#pragma once
// One light of the "Lights" uniform block: five rows of four floats (std140), 80 bytes.
#include <cstddef>
#include <cstdint>

namespace orv {

struct LightData {
    float position[4];     // world position x, y, z; 0
    float eyePosition[4];  // the render camera's view applied to the world position; 0
    float direction[4];    // the light object's world z axis, normalised; 0
    float color[4];        // red, green, blue in 0 ... 1; radius (where the light's reach ends)
    int32_t kind;          // always 1
    float shaderParam;     // passed to the shaders only
    float cosInner;        // cosine of the inner cone half-angle (-1: no cone)
    float cosOuter;        // cosine of the outer cone half-angle (-1: no cone)
};

// The shaders declare the same layout; a change here must break the build, not the picture.
static_assert(sizeof(LightData) == 80, "LightData must be 80 bytes");
static_assert(offsetof(LightData, eyePosition) == 16);
static_assert(offsetof(LightData, direction) == 32);
static_assert(offsetof(LightData, color) == 48);
static_assert(offsetof(LightData, kind) == 64);
static_assert(offsetof(LightData, shaderParam) == 68);
static_assert(offsetof(LightData, cosInner) == 72);
static_assert(offsetof(LightData, cosOuter) == 76);

}  // namespace orv
