#pragma once
// Between the physics world and the components: adds and removes the colliders' bodies, advances
// the world one fixed step at a time, turns contact manifolds into collision and trigger events
// (stay, enter, exit) and answers closest-hit ray queries.
#include <cstdint>
#include <glm/glm.hpp>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/CollisionInfo.h"

class btCollisionShape;
class btRigidBody;

namespace orv {

class AbstractCollider;

class CollisionTracker {
public:
    static constexpr float kUnboundedRayLength = 100000.0f;

    static CollisionTracker& instance();

    // Adds the body (whose user pointer is its collider) to the world and marks the collider
    // known. Nothing without a world; a collider that is known already is reported and its body
    // stays outside the world.
    void registerBody(btRigidBody* body);
    // Takes the body out of the world if its collider is known. Pair entries that mention the
    // collider go stale and are dropped by a later processPairs.
    void unregisterBody(btRigidBody* body);

    // Gives a body a new shape (the caller frees the old one afterwards). A registered body keeps
    // its registration, so its pairs go on: a contact that the new shape still makes sends no exit
    // and no enter event, one it no longer makes ends with an exit event after the next step. The
    // body leaves the world and comes back (Bullet finds a changed shape's overlaps only so), with
    // the collision filter it had, and the bodies it touched are woken: a sleeping body is not
    // tested against a static one, so its contacts would be lost, and one resting on a part of the
    // shape that is gone must fall.
    void replaceShape(btRigidBody* body, btCollisionShape* shape);

    // One physics step of `timeStep` seconds, its stay events, then processPairs.
    void stepPhysics(float timeStep);
    // Enter and exit events of the pairs, and removal of ended and stale pairs.
    void processPairs();

    // Closest hit from origin along direction (not normalised) over direction x maxDistance;
    // a maximum distance of 0 or less casts an unbounded ray (kUnboundedRayLength units long).
    // Triggers are hit like any body.
    RaycastResult raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const;

    // Whether the collider's body is registered (the collider must still be allocated).
    bool isKnown(const AbstractCollider* collider) const;

    // One pair of colliders that touched. `first`/`second` keep the order of the manifold that
    // reported them first; the registration serials tell a freed collider from a new one that
    // happens to get the same address.
    struct PairEntry {
        AbstractCollider* first = nullptr;
        AbstractCollider* second = nullptr;
        bool isTrigger = false;
        int32_t stamp = 0;  // N: seen in step N and before; -N: first seen in step N
        uint64_t firstSerial = 0, secondSerial = 0;
        uint32_t firstSlot = 0, secondSlot = 0;  // the colliders' slots in the tracker's table
    };
    // The pair entries in map order (the order in which the pairs were first seen).
    std::vector<PairEntry> pairs() const { return {_pairs.begin(), _pairs.end()}; }

private:
    struct PairKey {
        const void* low;
        const void* high;
        bool operator==(const PairKey& o) const { return low == o.low && high == o.high; }
    };
    struct PairHash {
        // Sum of the low 32 bits of the two addresses: symmetric in the two colliders.
        std::size_t operator()(const PairKey& k) const {
            return static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(k.low)) +
                   static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(k.high));
        }
    };
    // A contact manifold as seen right after the step; handlers may change the world (removing a
    // collider frees manifolds), so the dispatch works from this copy.
    struct Contact {
        AbstractCollider* a;
        AbstractCollider* b;
        uint64_t serialA, serialB;
        uint32_t slotA, slotB;
        int32_t contactCount;
    };
    // A registered collider and the serial of its registration; a free slot has serial 0. Asking
    // whether a registration is still current is an array read, without touching the collider
    // (which may have been freed).
    struct Slot {
        const AbstractCollider* collider = nullptr;
        uint64_t serial = 0;
    };

    static PairKey keyOf(const AbstractCollider* a, const AbstractCollider* b);
    // Whether the registration with this serial, in this slot, is still current.
    bool isCurrent(uint32_t slot, uint64_t serial) const { return slot < _slots.size() && _slots[slot].serial == serial; }
    bool isStale(const PairEntry& entry) const {
        return !isCurrent(entry.firstSlot, entry.firstSerial) || !isCurrent(entry.secondSlot, entry.secondSerial);
    }
    void recordPair(const Contact& contact, bool isTrigger, int32_t step);
    static void printStale();

    uint64_t _nextSerial = 1;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _freeSlots;
    // Pair map: entries in first-seen order, indexed by their unordered pair of colliders.
    std::list<PairEntry> _pairs;
    std::unordered_map<PairKey, std::list<PairEntry>::iterator, PairHash> _pairIndex;
    std::vector<Contact> _contacts;  // reused from step to step
    bool _stepping = false;
};

}  // namespace orv
