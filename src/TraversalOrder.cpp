#include "TraversalOrder.h"

#include <algorithm>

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

void TraversalOrder::listChanged(void* self, void* owner, int list, void* item, ListChange change) {
    auto& order = *static_cast<TraversalOrder*>(self);
    if (owner == nullptr) {
        // The root list: positions moved, or a root came or went. A root that leaves loses its
        // segment's steps, since what happens below it meanwhile is noted under another root.
        order._rootsChanged = true;
        if (item == nullptr) return;  // a compaction: the roots stay as they were
        if (Segment* segment = order.segmentOf(static_cast<GameObject*>(item))) segment->stale = true;
        return;
    }
    auto* object = static_cast<GameObject*>(owner);
    if (order._registry != nullptr && order._registry->_processingDeletion) {
        // What lies above an object queued for deletion may be freed already (see segmentAbove).
        // The one change written in here is the deletion phase's own: a deleted object leaving
        // its active parent. Both were registered before the phase, so no address in the steps
        // can be one that a freed object left and a new object took meanwhile.
        Segment* segment = order.segmentAbove(object);
        if (segment == nullptr || segment->stale) return;
        const bool leaving = list == GameObject::kChildList && change == ListChange::kErased && object->_state == 1 &&
                             static_cast<GameObject*>(item)->_state == 3;
        if (!leaving || order._walking || segment->shared || !order.patch(*segment, object, list, item, change))
            segment->stale = true;
        return;
    }
    // Outside the deletion phase every object above is alive. A change under an object queued
    // for deletion is not written in: walks pass that subtree by, and its steps must stay those
    // of the objects the deletion phase will take out with it.
    GameObject* root = object;
    bool underQueued = false;
    for (;;) {
        if (root->_state >= 2) underQueued = true;
        if (root->_parent == nullptr) break;
        root = root->_parent;
    }
    Segment* segment = order.segmentOf(root);
    if (segment == nullptr || segment->stale) return;
    if (underQueued || order._walking || segment->shared || !order.patch(*segment, object, list, item, change))
        segment->stale = true;
}

void TraversalOrder::sceneEvent(GameObject* object) {
    if (Segment* segment = segmentAbove(object)) noteObject(*segment, object);
}

void TraversalOrder::noteObject(Segment& segment, GameObject* object) {
    if (!segment.quiet) return;
    if (!segment.noted.empty() && segment.noted.back() == object) return;
    if (segment.noted.size() < kMaxNoted) {
        segment.noted.push_back(object);
    } else {
        segment.quiet = false;
    }
}

std::size_t TraversalOrder::findEnter(const Segment& segment, const GameObject* object, std::size_t from) {
    const Step* steps = segment.steps.data();
    for (std::size_t i = from, count = segment.steps.size(); i < count; ++i)
        if (steps[i].target == object && steps[i].kind == kEnter) return i;
    return kNoSlot;
}

bool TraversalOrder::patch(Segment& segment, GameObject* owner, int list, void* item, ListChange change) {
    if (change != ListChange::kAppended && change != ListChange::kErased) return false;
    const std::size_t enter = findEnter(segment, owner);
    if (enter == kNoSlot) return false;
    std::vector<Step>& steps = segment.steps;
    const std::size_t leave = steps[enter].arg - 1;
    // The owner's children lie between its kEnter and its kChildrenDone, each child's steps
    // ending where the next one's start.
    std::size_t childrenDone = enter + 1;
    while (steps[childrenDone].kind == kEnter) childrenDone = steps[childrenDone].arg;
    if (list == GameObject::kChildList) {
        auto* child = static_cast<GameObject*>(item);
        if (change == ListChange::kAppended) {
            _piece.steps.clear();
            _piece.callees.clear();
            _piece.callSteps.clear();
            _piece.pending.clear();  // a piece's own list: the objects are named instead
            _piece.positions.clear();
            // The change is told before it is made: the child's position is the list's end.
            add(_piece, child, owner->_children.slotCount());
            insertSteps(segment, childrenDone, _piece);
            noteObject(segment, child);
            return true;
        }
        // Erased: the child's steps go and the later siblings move up by one in the list.
        std::size_t found = kNoSlot;
        for (std::size_t i = enter + 1; i < childrenDone; i = steps[i].arg) {
            if (steps[i].target != child) continue;
            if (found != kNoSlot) return false;  // listed twice: every occurrence goes at once
            found = i;
        }
        if (found == kNoSlot) return false;
        for (std::size_t i = steps[found].arg; i < childrenDone; i = steps[i].arg) --segment.positions[i];
        eraseSteps(segment, found, steps[found].arg);
        return true;
    }
    if (change == ListChange::kAppended) {
        _piece.steps.assign(1, {item, kCall, static_cast<std::uint32_t>(owner->_dynamicComponents.slotCount())});
        _piece.callees.assign(1, static_cast<DynamicBehaviour*>(item));
        _piece.callSteps.assign(1, 0);
        _piece.positions.assign(1, 0);
        insertSteps(segment, leave, _piece);
        return true;
    }
    std::size_t found = kNoSlot;
    for (std::size_t i = childrenDone + 1; i < leave; ++i) {
        if (steps[i].target != item) continue;
        if (found != kNoSlot) return false;
        found = i;
    }
    if (found == kNoSlot) return false;
    for (std::size_t i = found + 1; i < leave; ++i) --steps[i].arg;
    eraseSteps(segment, found, found + 1);
    return true;
}

void TraversalOrder::insertSteps(Segment& segment, std::size_t at, const Segment& piece) {
    const auto n = static_cast<std::uint32_t>(piece.steps.size());
    // Every object whose steps end after `at` ends n steps later.
    for (Step& step : segment.steps)
        if (step.kind == kEnter && step.arg > at) step.arg += n;
    const auto calls = static_cast<std::uint32_t>(piece.callees.size());
    for (RefreshStep& leave : segment.pending) {
        if (leave.step >= at) {
            leave.step += n;
            leave.call += calls;
        }
    }
    std::vector<std::uint32_t>& callSteps = segment.callSteps;
    std::size_t call = callSteps.size();
    for (std::size_t i = 0; i < callSteps.size(); ++i) {
        if (callSteps[i] >= at) {
            if (call == callSteps.size()) call = i;
            callSteps[i] += n;
        }
    }
    segment.steps.insert(segment.steps.begin() + static_cast<std::ptrdiff_t>(at), piece.steps.begin(), piece.steps.end());
    segment.positions.insert(segment.positions.begin() + static_cast<std::ptrdiff_t>(at), piece.positions.begin(),
                             piece.positions.end());
    for (std::size_t i = at; i < at + n; ++i)
        if (segment.steps[i].kind == kEnter) segment.steps[i].arg += static_cast<std::uint32_t>(at);
    segment.callees.insert(segment.callees.begin() + static_cast<std::ptrdiff_t>(call), piece.callees.begin(),
                           piece.callees.end());
    const auto firstNew = callSteps.insert(callSteps.begin() + static_cast<std::ptrdiff_t>(call), piece.callSteps.begin(),
                                           piece.callSteps.end());
    for (auto it = firstNew; it != firstNew + static_cast<std::ptrdiff_t>(calls); ++it) *it += static_cast<std::uint32_t>(at);
}

void TraversalOrder::eraseSteps(Segment& segment, std::size_t from, std::size_t to) {
    const auto n = static_cast<std::uint32_t>(to - from);
    // Names of objects that leave the segment go with them.
    auto& noted = segment.noted;
    for (std::size_t i = 0; i < noted.size();) {
        const std::size_t at = findEnter(segment, noted[i], from);
        if (at < to) {
            noted.erase(noted.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (Step& step : segment.steps)
        if (step.kind == kEnter && step.arg > from) step.arg -= n;  // ancestors and later objects
    std::size_t kept = 0;
    for (std::size_t i = 0; i < segment.callSteps.size(); ++i) {
        const std::uint32_t step = segment.callSteps[i];
        if (step >= from && step < to) continue;
        segment.callees[kept] = segment.callees[i];
        segment.callSteps[kept] = step >= to ? step - n : step;
        ++kept;
    }
    const auto removedCalls = static_cast<std::uint32_t>(segment.callSteps.size() - kept);
    segment.callees.resize(kept);
    segment.callSteps.resize(kept);
    std::size_t keptPending = 0;
    for (RefreshStep leave : segment.pending) {
        if (leave.step >= from && leave.step < to) continue;
        if (leave.step >= to) {
            leave.step -= n;
            leave.call -= removedCalls;
        }
        segment.pending[keptPending++] = leave;
    }
    segment.pending.resize(keptPending);
    segment.steps.erase(segment.steps.begin() + static_cast<std::ptrdiff_t>(from),
                        segment.steps.begin() + static_cast<std::ptrdiff_t>(to));
    segment.positions.erase(segment.positions.begin() + static_cast<std::ptrdiff_t>(from),
                            segment.positions.begin() + static_cast<std::ptrdiff_t>(to));
}

bool TraversalOrder::prepareNoted(Segment& segment) {
    _notedNow.swap(segment.noted);
    segment.noted.clear();
    bool ok = true;
    for (GameObject* named : _notedNow) {
        const std::size_t enter = findEnter(segment, named);
        if (enter == kNoSlot) {
            ok = false;
            break;
        }
        const Step* steps = segment.steps.data();
        for (std::size_t i = enter, end = steps[enter].arg; i < end && ok; ++i) {
            auto* object = static_cast<GameObject*>(steps[i].target);
            // Checked in order, so the walk stops at an object queued for deletion before it
            // reads anything below it.
            if (steps[i].kind == kEnter && object->_state != 1) ok = false;
            if (steps[i].kind == kLeave && object->isDirty()) {
                const auto& callSteps = segment.callSteps;
                const auto before = std::lower_bound(callSteps.begin(), callSteps.end(), static_cast<std::uint32_t>(i));
                _refreshSteps.push_back(
                    {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(before - callSteps.begin()), kNotKept});
            }
        }
        if (!ok) break;
    }
    _notedNow.clear();
    if (!ok) {
        _refreshSteps.clear();
        return false;
    }
    std::sort(_refreshSteps.begin(), _refreshSteps.end());
    _refreshSteps.erase(std::unique(_refreshSteps.begin(), _refreshSteps.end()), _refreshSteps.end());
    return true;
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
    // New roots take the storage of the walks of roots that went, so a level built again is
    // written into arrays of about the right size instead of growing them step by step.
    std::size_t spare = 0;
    for (Segment& segment : _segments) {
        if (segment.root == nullptr || segment.steps.capacity() != 0) continue;
        while (spare < old.size() && (old[spare].root == nullptr || old[spare].steps.capacity() == 0)) ++spare;
        if (spare == old.size()) break;
        segment.steps.swap(old[spare].steps);
        segment.callees.swap(old[spare].callees);
        segment.callSteps.swap(old[spare].callSteps);
        segment.positions.swap(old[spare].positions);
        segment.steps.clear();
        segment.callees.clear();
        segment.callSteps.clear();
        segment.positions.clear();
        ++spare;
    }
    _rootsChanged = false;
}

bool TraversalOrder::build(Segment& segment) {
    segment.steps.clear();
    segment.callees.clear();
    segment.callSteps.clear();
    segment.positions.clear();
    segment.pending.clear();
    _builtActive = true;
    segment.writtenAt = GameObject::s_transformInputChanges;
    _builtTraced = false;
    if (segment.root != nullptr) add(segment, segment.root, 0);
    // A traced object prints at every refresh that reaches it, its ancestors' included: those
    // refreshes are made in full.
    if (_builtTraced)
        for (RefreshStep& leave : segment.pending) leave.keptSlot = kNotKept;
    segment.stale = false;
    segment.quiet = false;
    segment.noted.clear();
    if (!_builtActive) segment.pending.clear();
    return _builtActive;
}

void TraversalOrder::prepare(Registry& registry) {
    // Never under a walk: the steps must not be rewritten under a walk in progress.
    if (_walking || registry._rootObjects.walking()) return;
    if (_rootsChanged) match(registry);
    for (Segment& segment : _segments) {
        if (segment.root == nullptr || !segment.stale || segment.shared) continue;
        // Every object active: from here on the segment is quiet, as after a full walk that left
        // the objects listed in `pending` dirty. What happens in it before the walk is noted as
        // in any quiet segment. Otherwise it is walked step by step, which refreshes every dirty
        // object.
        if (build(segment)) segment.quiet = true;
    }
}

void TraversalOrder::add(Segment& segment, GameObject* object, std::size_t position) {
    if (object->_state != 1) _builtActive = false;
    const std::size_t enter = segment.steps.size();
    segment.steps.push_back({object, kEnter, 0});
    segment.positions.push_back(static_cast<std::uint32_t>(position));
    for (std::size_t i = 0; i < object->_children.slotCount(); ++i)
        if (GameObject* child = object->_children.slot(i)) add(segment, child, i);
    segment.steps.push_back({object, kChildrenDone, 0});
    segment.positions.push_back(0);
    for (std::size_t i = 0; i < object->_dynamicComponents.slotCount(); ++i) {
        if (DynamicBehaviour* c = object->_dynamicComponents.slot(i)) {
            segment.callees.push_back(c);
            segment.callSteps.push_back(static_cast<std::uint32_t>(segment.steps.size()));
            segment.steps.push_back({c, kCall, static_cast<std::uint32_t>(i)});
            segment.positions.push_back(0);
        }
    }
    if (object->_traceParentChange) _builtTraced = true;
    if (object->isDirty()) {
        // Read now, while the object is in the cache: whether its refresh will clear its flag
        // alone, should nothing change until then.
        const bool kept = object->_worldComputedAt == segment.writtenAt;
        segment.pending.push_back({static_cast<std::uint32_t>(segment.steps.size()),
                                   static_cast<std::uint32_t>(segment.callees.size()),
                                   kept ? object->_dirtySlot : kNotKept});
    }
    segment.steps.push_back({object, kLeave, 0});
    segment.positions.push_back(0);
    segment.steps[enter].arg = static_cast<std::uint32_t>(segment.steps.size());
}

void TraversalOrder::refreshListed(const Segment& segment, const RefreshStep& leave, std::uint64_t writtenAt) {
    // Nothing that feeds transforms changed since the steps were written: the object is as the
    // writing found it, so its refresh clears the flag, without reading the object.
    if (leave.keptSlot != kNotKept && GameObject::s_transformInputChanges == writtenAt) {
        GameObject::s_dirtyFlags.set(leave.keptSlot, false);
        return;
    }
    static_cast<GameObject*>(segment.steps[leave.step].target)->refreshTransform(true);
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
    const Segment& segment = _segments[_segment];
    const std::vector<Step>& steps = segment.steps;
    for (std::size_t i = 0, current = segment.callSteps[_currentCall]; i <= current; ++i) {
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
    // So does one started from a callback of the recursive walk over the roots: the objects it
    // reaches must count as visited when the outer walk goes on, which only a walk that stamps
    // each object gives.
    if (_walking || registry._rootObjects.walking()) {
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
        if (s + 1 < _segments.size()) {
            // Each segment's lists are arrays of their own, so the processor's own prefetching
            // starts over at each, after a miss or two, and after a level was built none of them
            // is in the cache. Asked for one segment ahead, they arrive while the calls before
            // them run. (Written out here: GCC drops a call to a function that only prefetches.)
            const Segment& next = _segments[s + 1];
            const auto* callees = reinterpret_cast<const char*>(next.callees.data());
            const auto* pending = reinterpret_cast<const char*>(next.pending.data());
            const std::size_t calleeBytes = std::min(next.callees.size() * sizeof(DynamicBehaviour*), kPrefetchBytes);
            const std::size_t pendingBytes = std::min(next.pending.size() * sizeof(RefreshStep), kPrefetchBytes);
            for (std::size_t at = 0; at < calleeBytes; at += 64) __builtin_prefetch(callees + at);
            for (std::size_t at = 0; at < pendingBytes; at += 64) __builtin_prefetch(pending + at);
        }
        if (segment.root == nullptr) continue;
        _segment = s;
        _open.clear();
        // Lists change during a walk only in callbacks, and the walk goes on live after those:
        // a segment still stale here was so before the walk.
        std::size_t first = 0;
        _refreshSteps.clear();
        bool fresh = false;
        // The refreshes prepare left for this walk: whichever way the walk goes, it sees to them.
        _refreshSteps.swap(segment.pending);
        segment.pending.clear();
        if (segment.stale || segment.shared) {
            // Written just now, for a walk that nothing disturbed so far: when every object in
            // it is active, the calls and the refresh of each dirty object where it is left are
            // all the step-by-step walk would do, as for a quiet segment.
            fresh = build(segment) && !segment.shared && _disturbances == disturbancesAtStart;
            _refreshSteps.clear();
            if (fresh) _refreshSteps.swap(segment.pending);
            segment.pending.clear();
        }
        const bool callsOnly = (segment.quiet || fresh) && !segment.shared && _disturbances == disturbancesAtStart;
        if (callsOnly && !fresh && !segment.noted.empty() && !prepareNoted(segment)) segment.quiet = false;
        if (callsOnly && (segment.quiet || fresh)) {
            _callsOnly = true;
            // The lists are not written again while the walk runs: their bounds stay in registers.
            // The dirty objects among the named ones (and those prepare listed) are refreshed
            // where they are left, between the calls before and after that step.
            const RefreshStep* refresh = _refreshSteps.data();
            const RefreshStep* const refreshEnd = refresh + _refreshSteps.size();
            DynamicBehaviour* const* const callees = segment.callees.data();
            const std::size_t count = segment.callees.size();
            if (refresh == refreshEnd) {
                // Nothing to refresh (the usual quiet segment): the calls alone.
                for (std::size_t i = 0; i < count; ++i) {
                    _currentCall = i;
                    if (i + kCallAhead < count) __builtin_prefetch(callees[i + kCallAhead]);
                    call(callees[i]);
                    if (!_callsOnly) break;
                }
            } else {
                // One loop over the calls; before each call, the refreshes due there.
                const std::uint64_t writtenAt = segment.writtenAt;
                std::size_t nextRefresh = refresh->call;
                for (std::size_t i = 0;; ++i) {
                    while (i == nextRefresh) {
                        refreshListed(segment, *refresh, writtenAt);
                        nextRefresh = ++refresh != refreshEnd ? refresh->call : kNoSlot;
                    }
                    if (i == count) break;
                    _currentCall = i;
                    if (i + kCallAhead < count) __builtin_prefetch(callees[i + kCallAhead]);
                    call(callees[i]);
                    if (!_callsOnly) break;
                }
            }
            if (_callsOnly) {
                _callsOnly = false;
                if (fresh) {
                    // Stamped now, as the step-by-step walk leaves them: a walk this one runs in
                    // (a callback of a recursive walk started it) may check them next. The
                    // objects were just read, so this costs little. Every object was active and
                    // is clean now.
                    for (const Step& step : segment.steps)
                        if (step.kind == kEnter) registry.stampVisit(static_cast<GameObject*>(step.target)->_visitStamp);
                    segment.quiet = true;
                } else {
                    _quietWalked.push_back(static_cast<std::uint32_t>(s));
                }
                continue;
            }
            // Something happened in the last call: step by step from the next step on.
            const std::size_t current = segment.callSteps[_currentCall];
            if (registry._structure.count != version) {
                goOnLive(registry, s, current, call);
                finish();
                return;
            }
            first = current + 1;
        }
        // This segment may be found quiet for the next walk if it is walked whole now and every
        // object in it is entered and left clean, with nothing happening meanwhile.
        const std::uint64_t disturbancesBefore = _disturbances;
        bool quiet = first == 0;
        // Names taken before this walk are all seen to by it (names given during it stay). The
        // segment is quiet again only if this walk finds it so: a quiet segment walked step by
        // step (the walk was disturbed before it) that kept its quietness without its names would
        // next be walked call-only past what they named (an object not yet registered, say).
        if (first == 0) {
            segment.noted.clear();
            segment.quiet = false;
        }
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
                    // A clean object's refresh does nothing. That of a dirty one goes through its
                    // whole subtree: objects below it may have become dirty after they were left.
                    if (object->isDirty()) object->refreshTransform(true);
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
