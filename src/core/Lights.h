#pragma once
// The lights state shared by the render pass, the materials and the code that measures light on
// the CPU (fluorescent light, mannequin).
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "core/LightData.h"

namespace orv {

class LightComponent;

// The block holds this many records; "lightsNr" never exceeds it.
constexpr int32_t kMaxLights = 16;
constexpr std::size_t kLightBlockBytes = sizeof(LightData) * kMaxLights;  // 1280

// The lights currently active, in order of construction and re-activation.
extern std::vector<LightComponent*> activeLights;
// Number of entries in activeLights (may exceed kMaxLights; see lightsInBlock).
extern int32_t activeLightCount;
// The CPU copy of the "Lights" block, refilled by every camera pass.
extern LightData lightBlockData[kMaxLights];
// The GL uniform buffer of the block; 0 until createLightsBuffer.
extern unsigned lightsBuffer;
// Counts the changes of activeLights (a light made, switched on or off, destroyed), so that code
// holding a copy of the block can tell that it no longer matches the list.
extern uint32_t activeLightsChanges;
// The program last selected by a material; -1 so that the first draw always selects its own.
extern int32_t boundProgram;

// How many records of lightBlockData are in use: activeLightCount, at most kMaxLights.
// Code that walks lightBlockData must stop here, never at activeLightCount.
int32_t lightsInBlock();

// How much of one light reaches a point: the cone term times the radius falloff, 0 ... 1.
//   cone:    c = dot(normalize(point - light position), light direction), clamped to 0 ... 1;
//            s = smooth step of c between the two cone cosines; cone = s * s.
//            Equal cosines make a hard edge (1 inside, 0 outside); both -1 means no cone.
//   falloff: a = 1 - d^2 / r^2 clamped to 0 ... 1 (computed in double); falloff = a * a.
//            Only r^2 enters, so a negative radius acts as its positive value; radius 0
//            reaches nothing.
// The shaders compute the same measure per fragment.
float lightReach(const LightData& light, const glm::vec3& point);

}  // namespace orv
