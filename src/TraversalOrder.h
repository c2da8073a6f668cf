#pragma once
// The update and fixedUpdate traversals of the whole scene, walked from a flat copy of the tree.
//
// The recursive walk (GameObject::walkTree) reaches each object through its parent's child list
// and each component through its object's list: pointer chasing through scattered memory. This
// walker keeps the same walk written out as one array of steps (enter an object, children done,
// call a component, leave the object) and replays it, doing at each step exactly what the
// recursive walk does there: the state and visit checks on entering, the same walk counters on
// the lists, the transform refresh on leaving. The array is rebuilt whenever a scene list changed
// since it was written (every list notes its changes in one counter). When a callback changes a
// list while the walk is under way, the walk goes on from that very point with the live lists,
// as the recursive walk would, since the positions it left off at are still valid: lists being
// walked only leave holes when entries go.
//
// A scene in which nothing at all happened since a full walk found every object active and left
// it clean (no object became dirty, changed its registry state or moved in the tree) needs none
// of the per-object work: every check passes and every refresh does nothing. Such a walk only
// makes the calls, from a list of them. The first thing a callback does that could tell the
// difference (a change to the scene, a nested walk, a visit check) first brings the skipped work
// up to date (visit stamps, walk counters), and the walk goes on step by step from there.
#include <cstdint>
#include <vector>

#include "GameObject.h"
#include "WalkableList.h"

namespace orv {

class Registry;

class TraversalOrder {
public:
    // The update (or fixedUpdate) traversal of every root object, in list order.
    void update(Registry& registry);
    void fixedUpdate(Registry& registry);

private:
    enum Kind : std::uint32_t { kCall, kEnter, kChildrenDone, kLeave };
    struct Step {
        void* target;       // the object, or the component for kCall
        Kind kind;
        std::uint32_t arg;  // kEnter: the step after this object's kLeave; kCall: the component's position in its list
    };
    struct CallStep {
        DynamicBehaviour* component;
        std::uint32_t step;
    };

    template <class Call>
    void walk(Registry& registry, Call call);
    template <class Call>
    void goOnLive(Registry& registry, std::size_t callStep, Call call);
    void rebuild(Registry& registry);
    void add(GameObject* object, std::size_t position);
    // Ends the call-only walk: does what it skipped up to and including the step being run.
    static void catchUp(void* self);

    std::vector<Step> _steps;
    std::vector<CallStep> _calls;
    std::vector<std::uint32_t> _positions;  // per kEnter step: the object's position in its parent's (or the root) list
    std::vector<std::uint32_t> _open;       // kEnter steps of the objects being walked, outermost first
    std::uint64_t _builtFor = ~std::uint64_t(0);
    // The structure and event counts after the last walk that found every object active and left
    // it clean; while both still hold, walks may take the call-only road.
    std::uint64_t _quietStructure = ~std::uint64_t(0), _quietEvents = ~std::uint64_t(0);
    bool _walking = false;
    bool _callsOnly = false;
    std::size_t _current = 0;  // the step being run by the call-only walk
    Registry* _registry = nullptr;
};

}  // namespace orv
