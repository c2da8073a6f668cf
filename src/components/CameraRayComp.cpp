#include "components/CameraRayComp.h"

#include "GameObject.h"
#include "Registry.h"
#include "components/AbstractCollider.h"
#include "components/LuaComponent.h"
#include "core/CollisionTracker.h"
#include "lua/ScriptCallbacks.h"

namespace orv {

void CameraRayComp::start() {
    if (_owner == nullptr) return;
    _script = _owner->getComponent<LuaComponent>();
    _target = Registry::instance().findObject("FlashlightTarget");
    // The pointers are looked up once; the objects they name may be freed later, so each use
    // checks them again.
    _targetHandle = _target != nullptr ? _target->handle() : 0;
}

GameObject* CameraRayComp::liveTarget() const {
    if (_target == nullptr || GameObject::fromHandle(_targetHandle) != _target) return nullptr;
    return _target;
}

LuaComponent* CameraRayComp::liveScript() const {
    if (_script == nullptr || _owner == nullptr || !_owner->_components.contains(_script)) return nullptr;
    return _script;
}

void CameraRayComp::fixedUpdate() {
    if (_owner == nullptr) return;
    const glm::mat4& world = _owner->_worldTransform;
    glm::vec3 forward(world[2]);
    glm::vec3 position(world[3]);
    RaycastResult r = CollisionTracker::instance().raycast(position + 0.4f * forward, forward, 5.0f);

    if (GameObject* target = liveTarget()) {
        float h = r.hit ? glm::dot(r.point - position, forward) : 6.0f;
        _distance = _distance - (_distance - h) * 0.1f;
        glm::vec3 at = position + _distance * forward;
        target->setWorldPos(at.x, at.y, at.z);
    }

    if (!r.hit || r.collider == nullptr) return;
    // Only registered colliders have bodies in the world, so the hit collider and its object are
    // alive here; the first script call may destroy things, so the object is checked again.
    GameObject* hitObject = r.collider->_owner;
    if (LuaComponent* script = liveScript()) script->callWithObject(callbacks::kRaycastResult, hitObject);
    // The script may have destroyed or released things: look the hit object up again.
    if (hitObject != nullptr && GameObject::isLive(hitObject)) {
        if (auto* theirs = hitObject->getComponent<LuaComponent>()) theirs->callWithObject(callbacks::kOnRaycastHit, _owner);
    }
}

}  // namespace orv
