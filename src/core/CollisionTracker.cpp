#include "core/CollisionTracker.h"

#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <iostream>

#include "GameObject.h"
#include "Time.h"
#include "components/AbstractCollider.h"
#include "tools/Profiler.h"
#include "core/PhysicsWorld.h"

namespace orv {

namespace {

enum class Phase { Stay, Enter, Exit };

// Delivers one event to the object of `self` (its components, then its active children).
void deliver(Phase phase, bool isTrigger, CollisionInfo& info) {
    GameObject* object = info.self->_owner;
    if (object == nullptr) return;
    switch (phase) {
        case Phase::Stay:
            isTrigger ? object->onTriggerStay(&info) : object->onCollisionStay(&info);
            break;
        case Phase::Enter:
            isTrigger ? object->onTriggerEnter(&info) : object->onCollisionEnter(&info);
            break;
        case Phase::Exit:
            isTrigger ? object->onTriggerExit(&info) : object->onCollisionExit(&info);
            break;
    }
}

AbstractCollider* colliderOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<AbstractCollider*>(object->getUserPointer()) : nullptr;
}

}  // namespace

CollisionTracker& CollisionTracker::instance() {
    static CollisionTracker tracker;
    return tracker;
}

CollisionTracker::PairKey CollisionTracker::keyOf(const AbstractCollider* a, const AbstractCollider* b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

bool CollisionTracker::isKnown(const AbstractCollider* collider) const {
    return collider->_trackerSlot < _slots.size() && _slots[collider->_trackerSlot].collider == collider;
}

void CollisionTracker::printStale() {
    std::cout << "Found an old collision of colliders that do not exist any longer! Deleting.." << std::endl;
}

void CollisionTracker::registerBody(btRigidBody* body) {
    if (physicsWorld == nullptr || body == nullptr) return;
    auto* collider = static_cast<AbstractCollider*>(body->getUserPointer());
    if (isKnown(collider)) {
        std::cout << "Added a collider that is already known!" << std::endl;
        return;
    }
    physicsWorld->addRigidBody(body);
    const uint64_t serial = _nextSerial++;
    uint32_t slot;
    if (_freeSlots.empty()) {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    } else {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    }
    _slots[slot] = {collider, serial};
    collider->_trackerSlot = slot;
}

void CollisionTracker::unregisterBody(btRigidBody* body) {
    if (physicsWorld == nullptr || body == nullptr) return;
    auto* collider = static_cast<AbstractCollider*>(body->getUserPointer());
    if (!isKnown(collider)) return;
    // Only the body that was added leaves the world (a second body refused by registerBody for
    // the same collider was never in it).
    if (collider->_body != body) return;
    _slots[collider->_trackerSlot] = Slot{};
    _freeSlots.push_back(collider->_trackerSlot);
    collider->_trackerSlot = AbstractCollider::kNoTrackerSlot;
    physicsWorld->removeRigidBody(body);
}

void CollisionTracker::replaceShape(btRigidBody* body, btCollisionShape* shape) {
    if (body == nullptr || shape == nullptr) return;
    auto* collider = static_cast<AbstractCollider*>(body->getUserPointer());
    const bool inWorld = physicsWorld != nullptr && isKnown(collider) && collider->_body == body;
    if (!inWorld) {
        body->setCollisionShape(shape);
        return;
    }
    // Filled by Bullet when the body was added, or changed since (meetStaticBodies).
    int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
    if (const btBroadphaseProxy* proxy = body->getBroadphaseHandle()) {
        group = proxy->m_collisionFilterGroup;
        mask = proxy->m_collisionFilterMask;
    }
    physicsWorld->removeRigidBody(body);
    body->setCollisionShape(shape);
    physicsWorld->addRigidBody(body, group, mask);
    if (!body->isStaticObject()) body->activate(true);
    for (const PairEntry& entry : _pairs) {
        if (isStale(entry) || (entry.first != collider && entry.second != collider)) continue;
        AbstractCollider* other = entry.first == collider ? entry.second : entry.first;
        if (other->_body != nullptr) other->_body->activate(true);
    }
}

void CollisionTracker::stepPhysics(float timeStep) {
    // A handler that steps the world from inside a step would invalidate the walk in progress.
    if (physicsWorld == nullptr || _stepping) return;
    _stepping = true;
    float fixedTimeStep = fixedDelta();
    if (fixedTimeStep > 0.0f) {
        physicsWorld->stepSimulation(timeStep, 10, fixedTimeStep);
    } else {
        // Paused (timeScale 0): Bullet would divide its accumulated time by a zero step and turn
        // the result into a step count; it would advance nothing but clear the forces, so do only
        // that. Contacts of the last step still report their stay events below.
        physicsWorld->clearForces();
    }

    profiler::Scope span(profiler::Span::CollisionEvents);
    // Copy the manifolds first: handlers may remove colliders, which frees manifolds and
    // reorders the dispatcher's array.
    _contacts.clear();
    btDispatcher* dispatcher = physicsWorld->getDispatcher();
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        int contactCount = manifold->getNumContacts();
        if (contactCount <= 0) continue;
        AbstractCollider* a = colliderOf(manifold->getBody0());
        AbstractCollider* b = colliderOf(manifold->getBody1());
        // A body in the world belongs to a live collider; only registered ones take part.
        if (a == nullptr || b == nullptr) continue;
        const uint32_t slotA = a->_trackerSlot, slotB = b->_trackerSlot;
        if (slotA >= _slots.size() || slotB >= _slots.size() || _slots[slotA].collider != a || _slots[slotB].collider != b)
            continue;
        _contacts.push_back({a, b, _slots[slotA].serial, _slots[slotB].serial, slotA, slotB, contactCount});
    }

    const int32_t step = static_cast<int32_t>(fixedStepCount);
    // Handlers cannot reach _contacts, but a nested use is cheap to rule out: walk a local copy.
    std::vector<Contact> contacts;
    contacts.swap(_contacts);
    for (const Contact& c : contacts) {
        // A collider released by an earlier handler of this step takes part in nothing more.
        if (!isCurrent(c.slotA, c.serialA) || !isCurrent(c.slotB, c.serialB)) continue;
        bool isTrigger = c.a->isTriggerNow() || c.b->isTriggerNow();
        CollisionInfo toA{c.b, c.a, isTrigger, c.contactCount};
        deliver(Phase::Stay, isTrigger, toA);
        if (!isCurrent(c.slotA, c.serialA) || !isCurrent(c.slotB, c.serialB)) continue;
        CollisionInfo toB{c.a, c.b, isTrigger, c.contactCount};
        deliver(Phase::Stay, isTrigger, toB);
        if (!isCurrent(c.slotA, c.serialA) || !isCurrent(c.slotB, c.serialB)) continue;
        recordPair(c, isTrigger, step);
    }
    contacts.clear();
    if (_contacts.empty()) _contacts.swap(contacts);  // keep the capacity

    processPairs();
    _stepping = false;
}

void CollisionTracker::recordPair(const Contact& c, bool isTrigger, int32_t step) {
    PairKey key = keyOf(c.a, c.b);
    auto found = _pairIndex.find(key);
    if (found != _pairIndex.end()) {
        PairEntry& entry = *found->second;
        if (!isStale(entry)) {
            // A second manifold of a pair that is new in this step keeps it new, so its enter
            // event is still sent.
            if (entry.stamp != -step) entry.stamp = step;
            return;
        }
        // A leftover of freed colliders whose addresses came back with new colliders.
        printStale();
        _pairs.erase(found->second);
        _pairIndex.erase(found);
    }
    _pairs.push_back({c.a, c.b, isTrigger, -step, c.serialA, c.serialB, c.slotA, c.slotB});
    _pairIndex.emplace(key, std::prev(_pairs.end()));
}

void CollisionTracker::processPairs() {
    const int32_t step = static_cast<int32_t>(fixedStepCount);
    // Nothing a handler can call changes the pair map (stepping is refused while stepping), so the
    // list is walked directly; ended entries are erased as the walk passes them.
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        PairEntry& entry = *it;
        bool remove = false;
        if (isStale(entry)) {
            // One of the colliders was released. No exit event; the other pairs of this step are
            // still handled, so none of their events is lost.
            printStale();
            remove = true;
        } else {
            Phase phase = Phase::Stay;
            if (entry.stamp == -step) {
                phase = Phase::Enter;
            } else if (std::abs(entry.stamp) != step) {
                phase = Phase::Exit;
                remove = true;
            }
            if (phase != Phase::Stay && entry.first->_owner != nullptr && entry.second->_owner != nullptr) {
                CollisionInfo toFirst{entry.second, entry.first, false, 0};
                deliver(phase, entry.isTrigger, toFirst);
                // The first handler may have released either collider: the second side then
                // gets nothing, as for any released collider.
                if (!isStale(entry) && entry.second->_owner != nullptr && entry.first->_owner != nullptr) {
                    CollisionInfo toSecond{entry.first, entry.second, false, 0};
                    deliver(phase, entry.isTrigger, toSecond);
                }
            }
        }
        if (remove) {
            _pairIndex.erase(keyOf(entry.first, entry.second));
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
}

RaycastResult CollisionTracker::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const {
    RaycastResult result;
    if (physicsWorld == nullptr) return result;
    btVector3 from(origin.x, origin.y, origin.z);
    btVector3 dir(direction.x, direction.y, direction.z);
    btVector3 to;
    if (maxDistance > 0.0f) {
        to = from + dir * maxDistance;
    } else {
        // Unbounded. An end point at the largest float would make Bullet's ray length overflow to
        // infinity and the ray would hit nothing at all; a ray of kUnboundedRayLength units
        // (whatever the direction's length) reaches far beyond any scene and keeps the hit point
        // precise to a few millimetres.
        btScalar length = dir.length();
        to = length > 0.0f ? from + dir * (kUnboundedRayLength / length) : from;
    }
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    physicsWorld->rayTest(from, to, callback);
    if (callback.hasHit()) {
        const btVector3& p = callback.m_hitPointWorld;
        const btVector3& n = callback.m_hitNormalWorld;
        result.point = glm::vec3(p.x(), p.y(), p.z());
        result.normal = glm::vec3(n.x(), n.y(), n.z());
        result.hit = true;
        result.collider = colliderOf(callback.m_collisionObject);
    }
    return result;
}

}  // namespace orv
