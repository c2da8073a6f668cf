#include "TraversalOrder.h"

#include "Registry.h"

namespace orv {

void TraversalOrder::update(Registry& registry) {
    walk(registry, [](DynamicBehaviour* c) { c->update(); });
}

void TraversalOrder::fixedUpdate(Registry& registry) {
    walk(registry, [](DynamicBehaviour* c) { c->fixedUpdate(); });
}

void TraversalOrder::rebuild(Registry& registry) {
    _steps.clear();
    _calls.clear();
    _positions.clear();
    WalkableList<GameObject>& roots = registry._rootObjects;
    for (std::size_t i = 0; i < roots.slotCount(); ++i)
        if (GameObject* root = roots.slot(i)) add(root, i);
    _builtFor = registry._structure.count;
}

void TraversalOrder::add(GameObject* object, std::size_t position) {
    const std::size_t enter = _steps.size();
    _steps.push_back({object, kEnter, 0});
    _positions.resize(_steps.size());
    _positions[enter] = static_cast<std::uint32_t>(position);
    for (std::size_t i = 0; i < object->_children.slotCount(); ++i)
        if (GameObject* child = object->_children.slot(i)) add(child, i);
    _steps.push_back({object, kChildrenDone, 0});
    for (std::size_t i = 0; i < object->_dynamicComponents.slotCount(); ++i) {
        if (DynamicBehaviour* c = object->_dynamicComponents.slot(i)) {
            _calls.push_back({c, static_cast<std::uint32_t>(_steps.size())});
            _steps.push_back({c, kCall, static_cast<std::uint32_t>(i)});
        }
    }
    _steps.push_back({object, kLeave, 0});
    _steps[enter].arg = static_cast<std::uint32_t>(_steps.size());
}

void TraversalOrder::catchUp(void* self) {
    auto& order = *static_cast<TraversalOrder*>(self);
    if (!order._callsOnly) return;
    order._callsOnly = false;
    Registry& registry = *order._registry;
    registry._structure.beforeChange = nullptr;
    // Every object entered so far passed its checks (all were active and none visited yet);
    // those left so far needed no refresh. Stamp them and set the walk counters of the objects
    // still open, as the step-by-step walk would have.
    order._open.clear();
    for (std::size_t i = 0; i <= order._current; ++i) {
        const Step& step = order._steps[i];
        auto* object = static_cast<GameObject*>(step.target);
        switch (step.kind) {
            case kCall:
                break;
            case kEnter:
                registry.visitOnce(object->_visitStamp);
                object->_children.beginWalk();
                order._open.push_back(static_cast<std::uint32_t>(i));
                break;
            case kChildrenDone:
                object->_children.endWalk();
                object->_dynamicComponents.beginWalk();
                break;
            case kLeave:
                object->_dynamicComponents.endWalk();
                order._open.pop_back();
                break;
        }
    }
}

template <class Call>
void TraversalOrder::walk(Registry& registry, Call call) {
    // A walk started from inside a callback of this one takes the recursive road: the steps
    // must not be rebuilt under the walk in progress.
    if (_walking) {
        registry.walkRoots([&](GameObject* root) { root->walkTree(call); });
        return;
    }
    if (_builtFor != registry._structure.count) rebuild(registry);
    _walking = true;
    registry.startTraversal();
    registry._rootObjects.beginWalk();
    _open.clear();
    const std::uint64_t version = registry._structure.count;
    std::size_t first = 0;
    bool quiet = false;  // this walk may find the scene quiet for the next one
    if (_quietStructure == version && _quietEvents == registry._sceneEvents) {
        _registry = &registry;
        _callsOnly = true;
        registry._structure.beforeChange = &TraversalOrder::catchUp;
        registry._structure.context = this;
        for (const CallStep& c : _calls) {
            _current = c.step;
            call(c.component);
            if (!_callsOnly) break;
        }
        if (_callsOnly) {
            _callsOnly = false;
            registry._structure.beforeChange = nullptr;
            registry._rootObjects.endWalk();
            _walking = false;
            return;
        }
        // Something happened in the last call: step by step from the next step on.
        if (registry._structure.count != version) {
            goOnLive(registry, _current, call);
            _walking = false;
            return;
        }
        first = _current + 1;
    } else {
        quiet = true;
    }
    const std::uint64_t eventsAtStart = registry._sceneEvents;
    const Step* steps = _steps.data();
    const std::size_t count = _steps.size();
    for (std::size_t i = first; i < count; ++i) {
        const Step& step = steps[i];
        switch (step.kind) {
            case kCall:
                call(static_cast<DynamicBehaviour*>(step.target));
                if (registry._structure.count != version) {
                    goOnLive(registry, i, call);
                    _walking = false;
                    return;
                }
                break;
            case kEnter: {
                auto* object = static_cast<GameObject*>(step.target);
                if (object->_state != 1 || !registry.visitOnce(object->_visitStamp)) {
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
    registry._rootObjects.endWalk();
    // Every object was entered and left clean, and nothing happened meanwhile.
    if (quiet && registry._sceneEvents == eventsAtStart && registry._structure.count == version) {
        _quietStructure = version;
        _quietEvents = registry._sceneEvents;
    }
    _walking = false;
}

template <class Call>
void TraversalOrder::goOnLive(Registry& registry, std::size_t callStep, Call call) {
    // The callback at callStep changed a list. Finish exactly as the recursive walk would from
    // here: the rest of this object's components, then each open ancestor's remaining children,
    // components and refresh, innermost first, then the remaining roots.
    auto object = [this](std::size_t level) { return static_cast<GameObject*>(_steps[_open[level]].target); };
    auto walkChild = [&](GameObject* child) { child->walkTree(call); };
    const std::size_t depth = _open.size();
    GameObject* current = object(depth - 1);
    current->_dynamicComponents.finishWalk(_steps[callStep].arg + 1, call);
    current->refreshTransform(true);
    for (std::size_t level = depth - 1; level-- > 0;) {
        GameObject* parent = object(level);
        parent->_children.finishWalk(_positions[_open[level + 1]] + 1, walkChild);
        parent->_dynamicComponents.walk(call);
        parent->refreshTransform(true);
    }
    registry._rootObjects.finishWalk(_positions[_open[0]] + 1, walkChild);
}

}  // namespace orv
