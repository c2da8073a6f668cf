#pragma once
// The update and fixedUpdate traversals of the whole scene, walked from flat copies of the tree.
//
// The recursive walk (GameObject::walkTree) reaches each object through its parent's child list
// and each component through its object's list: pointer chasing through scattered memory. This
// walker keeps the same walk written out as arrays of steps (enter an object, children done,
// call a component, leave the object), one array per root object (a segment), and replays them,
// doing at each step exactly what the recursive walk does there: the state and visit checks on
// entering, the same walk counters on the lists, the transform refresh on leaving. Every scene
// list names itself (by its object) when it changes, and every object that becomes dirty or
// changes its registry state is named too. A change made outside walks (an object or component
// appended or erased) is written into the steps of the segment of the root above it in place;
// other list changes mark that segment to be written again. When a callback changes a list
// while the walk is under way, the walk goes on from that very point with the live lists, as the
// recursive walk would, since the positions it left off at are still valid: lists being walked
// only leave holes when entries go.
//
// A segment in which nothing at all happened since a full walk of it found every object active
// and left it clean (no object became dirty, changed its registry state or moved in the tree)
// needs none of the per-object work: every check passes and every refresh does nothing. Its walk
// only makes the calls, from a list of them. The first thing a callback does that could tell the
// difference (a change to the scene, a nested walk, a visit check) first brings the skipped work
// up to date (visit stamps, walk counters), and the rest of that walk goes step by step.
//
// A segment in which only a few objects were named since (each became dirty, was registered, or
// came into the tree) keeps that list of names instead of losing its quietness: before its walk,
// the steps of the named objects' subtrees are checked (every object active, or the segment goes
// step by step after all), and the walk makes the calls from the list and the transform refresh
// of each dirty object among them at its place in the order, which is all the step-by-step walk
// would have done. So a scene in which one object came and one went under existing objects costs
// about what a quiet one does. A segment written anew for a walk that nothing disturbed so far
// goes the same way when every object in it is active (its dirty objects are the ones refreshed),
// and is stamped at its end, as the step-by-step walk would leave it.
//
// The registration phase writes the segments of the roots it brought in (prepare) instead of
// leaving them to the next walk: a level built anew is walked in its first frame as a quiet scene
// is, the objects that registered dirty refreshed where they are left. While nothing that feeds
// transforms changed since the steps were written, the refresh of an object whose world matrix
// was computed by then only clears its flag: its matrix and those below it are what a refresh
// computes (see GameObject::noteTransformInputChange), and the objects below it that were dirty
// were listed too and left before it. The flags lie side by side (DirtyFlags), so those
// refreshes do not read the objects.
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

    // The registry whose scene this walks.
    void attach(Registry* registry) { _registry = registry; }
    // From the scene lists (ChangeCounter::listChanged): the list of `owner` (GameObject::kChildList
    // or kComponentList) changed, or the root list (owner null), where `item` came or went.
    static void listChanged(void* self, void* owner, int list, void* item, ListChange change);
    // From the registry: the object (and its subtree) became dirty or changed its registry state.
    void sceneEvent(GameObject* object);
    // From the registry, at the end of a registration phase that brought objects in: writes the
    // segments that lists changed since (the new roots') for the next walk.
    void prepare(Registry& registry);

    // Where a root lies in the root list, as the last walk found the list: kNoSlot when it was
    // not there or is listed more than once. Valid while rootSlotsKnown() and for as long as the
    // list is not compacted.
    static constexpr std::size_t kNoSlot = ~std::size_t(0);
    bool rootSlotsKnown() const { return !_rootsChanged; }
    std::size_t rootSlot(GameObject* root) {
        const Segment* segment = segmentOf(root);
        return segment != nullptr && !segment->shared ? root->_walkSegment : kNoSlot;
    }

private:
    enum Kind : std::uint32_t { kCall, kEnter, kChildrenDone, kLeave };
    struct Step {
        void* target;       // the object, or the component for kCall
        Kind kind;
        std::uint32_t arg;  // kEnter: the step after this object's kLeave; kCall: the component's position in its list
    };
    // A dirty object to refresh where a call-only walk leaves it: its kLeave step, after the
    // first `call` calls of the segment.
    struct RefreshStep {
        std::uint32_t step;  // its target is the object
        std::uint32_t call;
        // The object's dirty slot when its world matrix was computed already as the steps were
        // written, and its refresh clears the flag alone while nothing changes; else kNotKept.
        std::uint32_t keptSlot;
        bool operator<(const RefreshStep& other) const { return step < other.step; }
        bool operator==(const RefreshStep& other) const { return step == other.step; }
    };
    // The walk of one root object's subtree.
    struct Segment {
        GameObject* root = nullptr;  // null for a hole in the root list
        std::vector<Step> steps;
        // The components called, in order, and the kCall step of each: a call-only walk reads
        // only the first, as a flat list of the calls would.
        std::vector<DynamicBehaviour*> callees;
        std::vector<std::uint32_t> callSteps;
        std::vector<std::uint32_t> positions;  // per kEnter step: the object's position in its parent's list
        bool stale = true;   // a list in the subtree changed since the steps were written
        bool quiet = false;  // nothing happened in the subtree since a full walk found it all active and clean,
                             // but to the objects named in `noted`
        std::vector<GameObject*> noted;
        bool shared = false; // the root is listed more than once: written again for every walk
        // Written by prepare: the kLeave steps of the objects that were dirty then, which the next
        // walk refreshes (as a quiet segment's named objects).
        std::vector<RefreshStep> pending;
        // GameObject::s_transformInputChanges when the steps were written: while it is unchanged,
        // the objects whose matrices were kept then still are, and their refresh is the clearing
        // of their flags alone.
        std::uint64_t writtenAt = 0;
    };
    static constexpr std::uint32_t kNotKept = ~std::uint32_t(0);
    // The refresh of a listed object where the call-only walk leaves it.
    static void refreshListed(const Segment& segment, const RefreshStep& leave, std::uint64_t writtenAt);

    template <class Call>
    void walk(Registry& registry, Call call);
    template <class Call>
    void goOnLive(Registry& registry, std::size_t rootSlot, std::size_t callStep, Call call);
    // Gives every slot of the root list its segment again, keeping those of the roots still there.
    void match(Registry& registry);
    // Writes the segment's steps anew; true when every object in it is active, and then the
    // dirty ones are listed in `pending` (empty otherwise).
    bool build(Segment& segment);
    void add(Segment& segment, GameObject* object, std::size_t position);
    // Writes an append or erasure made outside walks into the segment's steps; false when the
    // change is not one that can be written in (the segment must then be written again).
    bool patch(Segment& segment, GameObject* owner, int list, void* item, ListChange change);
    void insertSteps(Segment& segment, std::size_t at, const Segment& piece);
    void eraseSteps(Segment& segment, std::size_t from, std::size_t to);
    static std::size_t findEnter(const Segment& segment, const GameObject* object, std::size_t from = 0);
    void noteObject(Segment& segment, GameObject* object);
    // For a quiet segment with named objects: checks their subtrees and adds the steps where a
    // dirty object is left to _refreshSteps; false when one of them is not active.
    bool prepareNoted(Segment& segment);
    // The segment of the root above `object`, or null (an object not yet in the scene).
    Segment* segmentAbove(GameObject* object);
    Segment* segmentOf(GameObject* root);
    // The hook of every walk: notes that something happened and ends a call-only walk, doing what
    // it skipped up to and including the step being run.
    static void disturb(void* self);
    void catchUp();

    std::vector<Segment> _segments;  // one per slot of the root list
    bool _rootsChanged = true;
    std::vector<std::uint32_t> _open;         // kEnter steps of the objects being walked in the current segment, outermost first
    std::vector<std::uint32_t> _quietWalked;  // segments walked call-only so far in this walk
    std::uint64_t _disturbances = 0;
    bool _walking = false;
    bool _callsOnly = false;
    std::size_t _segment = 0;  // the segment being walked
    std::size_t _currentCall = 0;  // the call being made by the call-only walk
    Registry* _registry = nullptr;
    std::vector<RefreshStep> _refreshSteps;  // see prepareNoted
    std::vector<GameObject*> _notedNow;        // the names prepareNoted works through
    Segment _piece;                            // the steps of a subtree being inserted
    bool _builtActive = true;                  // see build
    bool _builtTraced = false;                 // an object written in add has its re-parenting trace on
    static constexpr std::size_t kMaxNoted = 8;
    static constexpr std::size_t kPrefetchBytes = 4096;  // of each list of the next segment, see walk
    // A call-only walk asks for the component it calls this many calls later: the components of
    // a scene do not fit the processor's nearer caches, and each call reads its component first.
    static constexpr std::size_t kCallAhead = 8;
};

}  // namespace orv
