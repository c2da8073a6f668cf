#include "TraversalOrder.h"

#include "Registry.h"

namespace orv {

void TraversalOrder::update(Registry& registry) {
    walk(registry, [](DynamicBehaviour* c) { c->update(); });
}

void TraversalOrder::fixedUpdate(Registry& registry) {
    walk(registry, [](DynamicBehaviour* c) { c->fixedUpdate(); });
}

TraversalOrder::Segment* TraversalOrder::segmentOf(GameObject* root) {
    const std::uint32_t index = root->_walkSegment;
    if (index >= _segments.size() || _segments[index].root != root) return nullptr;
    return &_segments[index];
}

TraversalOrder::Segment* TraversalOrder::segmentAbove(GameObject* object) {
    // The chain stops at an object queued for deletion: walks pass its whole subtree by (its
    // registry change was noted while it was active), its leaving the tree is noted on the list
    // it leaves, and the deletion phase may already have freed what lies above it.
    while (object->_state < 2 && object->_parent != nullptr) object = object->_parent;
    return object->_state < 2 ? segmentOf(object) : nullptr;
}

void TraversalOrder::listChanged(void* self, void* owner, void* item) {
    auto& order = *static_cast<TraversalOrder*>(self);
    if (owner == nullptr) {
        // The root list: positions moved, or a root came or went. A root that leaves loses its
        // segment's steps, since what happens below it meanwhile is noted under another root.
        order._rootsChanged = true;
        if (item == nullptr) return;  // a compaction: the roots stay as they were
        if (Segment* segment = order.segmentOf(static_cast<GameObject*>(item))) segment->stale = true;
        return;
    }
    if (Segment* segment = order.segmentAbove(static_cast<GameObject*>(owner))) segment->stale = true;
}

void TraversalOrder::sceneEvent(GameObject* object) {
    if (Segment* segment = segmentAbove(object)) segment->quiet = false;
}

void TraversalOrder::match(Registry& registry) {
    WalkableList<GameObject>& roots = registry._rootObjects;
    std::vector<Segment> old;
    old.swap(_segments);
    _segments.resize(roots.slotCount());
    for (std::size_t i = 0; i < roots.slotCount(); ++i) {
        GameObject* root = roots.slot(i);
        Segment& segment = _segments[i];
        if (root == nullptr) {
            segment.stale = false;
            continue;
        }
        segment.root = root;
        const std::uint32_t index = root->_walkSegment;
        if (index < i && _segments[index].root == root) {
            // A root listed twice (left to the lists' users to avoid) keeps no steps between
            // walks: the notes about its subtree reach only one of its slots.
            segment.shared = true;
            _segments[index].shared = true;
            continue;
        }
        if (index < old.size() && old[index].root == root) {
            segment = std::move(old[index]);
            old[index].root = nullptr;
        }
        root->_walkSegment = static_cast<std::uint32_t>(i);
    }
    _rootsChanged = false;
}

void TraversalOrder::build(Segment& segment) {
    segment.steps.clear();
    segment.calls.clear();
    segment.positions.clear();
    if (segment.root != nullptr) add(segment, segment.root, 0);
    segment.stale = false;
    segment.quiet = false;
}

void TraversalOrder::add(Segment& segment, GameObject* object, std::size_t position) {
    const std::size_t enter = segment.steps.size();
    segment.steps.push_back({object, kEnter, 0});
    segment.positions.push_back(static_cast<std::uint32_t>(position));
    for (std::size_t i = 0; i < object->_children.slotCount(); ++i)
        if (GameObject* child = object->_children.slot(i)) add(segment, child, i);
    segment.steps.push_back({object, kChildrenDone, 0});
    segment.positions.push_back(0);
    for (std::size_t i = 0; i < object->_dynamicComponents.slotCount(); ++i) {
        if (DynamicBehaviour* c = object->_dynamicComponents.slot(i)) {
            segment.calls.push_back({c, static_cast<std::uint32_t>(segment.steps.size())});
            segment.steps.push_back({c, kCall, static_cast<std::uint32_t>(i)});
            segment.positions.push_back(0);
        }
    }
    segment.steps.push_back({object, kLeave, 0});
    segment.positions.push_back(0);
    segment.steps[enter].arg = static_cast<std::uint32_t>(segment.steps.size());
}

void TraversalOrder::disturb(void* self) {
    auto& order = *static_cast<TraversalOrder*>(self);
    ++order._disturbances;
    if (order._callsOnly) order.catchUp();
}

void TraversalOrder::catchUp() {
    _callsOnly = false;
    Registry& registry = *_registry;
    // Every object entered so far passed its checks (all were active and none visited yet);
    // those left so far needed no refresh. Stamp them and set the walk counters of the objects
    // still open, as the step-by-step walk would have. Whole segments walked call-only left
    // their counters as they found them.
    for (std::uint32_t walked : _quietWalked)
        for (const Step& step : _segments[walked].steps)
            if (step.kind == kEnter) registry.stampVisit(static_cast<GameObject*>(step.target)->_visitStamp);
    _quietWalked.clear();
    _open.clear();
    const std::vector<Step>& steps = _segments[_segment].steps;
    for (std::size_t i = 0; i <= _current; ++i) {
        const Step& step = steps[i];
        auto* object = static_cast<GameObject*>(step.target);
        switch (step.kind) {
            case kCall:
                break;
            case kEnter:
                registry.stampVisit(object->_visitStamp);
                object->_children.beginWalk();
                _open.push_back(static_cast<std::uint32_t>(i));
                break;
            case kChildrenDone:
                object->_children.endWalk();
                object->_dynamicComponents.beginWalk();
                break;
            case kLeave:
                object->_dynamicComponents.endWalk();
                _open.pop_back();
                break;
        }
    }
}

template <class Call>
void TraversalOrder::walk(Registry& registry, Call call) {
    // A walk started from inside a callback of this one takes the recursive road: the steps
    // must not be rewritten under the walk in progress.
    if (_walking) {
        registry.walkRoots([&](GameObject* root) { root->walkTree(call); });
        return;
    }
    if (_rootsChanged) match(registry);
    _walking = true;
    registry.startTraversal();
    registry._rootObjects.beginWalk();
    _registry = &registry;
    _quietWalked.clear();
    registry._structure.beforeChange = &TraversalOrder::disturb;
    registry._structure.context = this;
    const std::uint64_t version = registry._structure.count;
    const std::uint64_t disturbancesAtStart = _disturbances;
    auto finish = [&] {
        registry._structure.beforeChange = nullptr;
        _callsOnly = false;
        _walking = false;
    };
    for (std::size_t s = 0; s < _segments.size(); ++s) {
        Segment& segment = _segments[s];
        if (segment.root == nullptr) continue;
        _segment = s;
        _open.clear();
        // Lists change during a walk only in callbacks, and the walk goes on live after those:
        // a segment still stale here was so before the walk.
        if (segment.stale || segment.shared) build(segment);
        std::size_t first = 0;
        if (segment.quiet && !segment.shared && _disturbances == disturbancesAtStart) {
            _callsOnly = true;
            // The list is not written again while the walk runs: its bounds stay in registers.
            for (const CallStep *c = segment.calls.data(), *end = c + segment.calls.size(); c != end; ++c) {
                _current = c->step;
                call(c->component);
                if (!_callsOnly) break;
            }
            if (_callsOnly) {
                _callsOnly = false;
                _quietWalked.push_back(static_cast<std::uint32_t>(s));
                continue;
            }
            // Something happened in the last call: step by step from the next step on.
            if (registry._structure.count != version) {
                goOnLive(registry, s, _current, call);
                finish();
                return;
            }
            first = _current + 1;
        }
        // This segment may be found quiet for the next walk if it is walked whole now and every
        // object in it is entered and left clean, with nothing happening meanwhile.
        const std::uint64_t disturbancesBefore = _disturbances;
        bool quiet = first == 0;
        const Step* steps = segment.steps.data();
        const std::size_t count = segment.steps.size();
        for (std::size_t i = first; i < count; ++i) {
            const Step& step = steps[i];
            switch (step.kind) {
                case kCall:
                    call(static_cast<DynamicBehaviour*>(step.target));
                    if (registry._structure.count != version) {
                        goOnLive(registry, s, i, call);
                        finish();
                        return;
                    }
                    break;
                case kEnter: {
                    auto* object = static_cast<GameObject*>(step.target);
                    if (object->_state != 1 || !registry.stampVisit(object->_visitStamp)) {
                        quiet = false;
                        i = step.arg - 1;  // past this object's steps
                        break;
                    }
                    object->_children.beginWalk();
                    _open.push_back(static_cast<std::uint32_t>(i));
                    break;
                }
                case kChildrenDone: {
                    auto* object = static_cast<GameObject*>(step.target);
                    object->_children.endWalk();
                    object->_dynamicComponents.beginWalk();
                    break;
                }
                case kLeave: {
                    auto* object = static_cast<GameObject*>(step.target);
                    object->_dynamicComponents.endWalk();
                    _open.pop_back();
                    if (object->_dirty) object->refreshTransform(true);  // a clean object's refresh does nothing
                    break;
                }
            }
        }
        // An event in this segment during its walk cleared the flag already; one elsewhere
        // does not concern it, but the walk cannot tell them apart.
        if (quiet && _disturbances == disturbancesBefore) segment.quiet = true;
    }
    registry._rootObjects.endWalk();
    finish();
}

template <class Call>
void TraversalOrder::goOnLive(Registry& registry, std::size_t rootSlot, std::size_t callStep, Call call) {
    // The callback at callStep changed a list. Finish exactly as the recursive walk would from
    // here: the rest of this object's components, then each open ancestor's remaining children,
    // components and refresh, innermost first, then the remaining roots.
    const Segment& segment = _segments[_segment];
    auto object = [&](std::size_t level) { return static_cast<GameObject*>(segment.steps[_open[level]].target); };
    auto walkChild = [&](GameObject* child) { child->walkTree(call); };
    const std::size_t depth = _open.size();
    GameObject* current = object(depth - 1);
    const std::size_t nextComponent = segment.steps[callStep].arg + 1;
    for (std::size_t level = depth; level-- > 0;) {
        GameObject* here = object(level);
        if (level + 1 < depth) {
            here->_children.finishWalk(segment.positions[_open[level + 1]] + 1, walkChild);
            here->_dynamicComponents.walk(call);
        } else {
            current->_dynamicComponents.finishWalk(nextComponent, call);
        }
        here->refreshTransform(true);
    }
    registry._rootObjects.finishWalk(rootSlot + 1, walkChild);
}

}  // namespace orv
