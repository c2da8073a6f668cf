#pragma once
// The update and fixedUpdate traversals of the whole scene, walked from a flat copy of the tree.
//
// The recursive walk (GameObject::walkTree) reaches each object through its parent's child list
// and each component through its object's list: pointer chasing through scattered memory. This
// walker keeps the same walk written out as one array of steps (enter an object, children done,
// call a component, leave the object) and replays it, doing at each step exactly what the
// recursive walk does there: the state and visit checks on entering, the same walk counters on
// the lists, the transform refresh on leaving. The array is rebuilt whenever a scene list changed
// since it was written (every list counts its changes in one version number). When a callback
// changes a list while the walk is under way, the walk goes on from that very point with the
// live lists, as the recursive walk would, since the positions it left off at are still valid:
// lists being walked only leave holes when entries go.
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

    template <class Call>
    void walk(Registry& registry, Call call);
    template <class Call>
    void goOnLive(Registry& registry, std::size_t callStep, Call call);
    void rebuild(Registry& registry);
    void add(GameObject* object, std::size_t position);

    std::vector<Step> _steps;
    std::vector<std::uint32_t> _positions;  // per kEnter step: the object's position in its parent's (or the root) list
    std::vector<std::uint32_t> _open;       // kEnter steps of the objects being walked, outermost first
    std::uint64_t _builtFor = ~std::uint64_t(0);
    bool _walking = false;
};

}  // namespace orv
