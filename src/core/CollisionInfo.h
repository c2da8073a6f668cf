#pragma once
// Records handed to the collision and trigger slots of components, and the answer of a ray query.
#include <cstdint>
#include <glm/glm.hpp>

namespace orv {

class AbstractCollider;

// Stay events fill all four fields; enter and exit events fill `other` and `self` only
// (`isTrigger` and `contactCount` are then false and 0, but receivers must not rely on them).
struct CollisionInfo {
    AbstractCollider* other = nullptr;  // the collider on the other side
    AbstractCollider* self = nullptr;   // the collider of the object receiving the event
    bool isTrigger = false;             // the pair is a trigger pair
    int32_t contactCount = 0;           // contact points in the manifold
};

// Closest hit of a ray. Without a hit: zero vectors, hit false, collider null.
struct RaycastResult {
    glm::vec3 point{0.0f};   // hit point in world space
    glm::vec3 normal{0.0f};  // surface normal at the hit, world space
    bool hit = false;
    AbstractCollider* collider = nullptr;  // the hit body's collider
};

}  // namespace orv
