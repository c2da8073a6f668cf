#pragma once
// The object registry: which objects exist, which are new, which components wait for their start,
// and which objects wait for deletion. Creation and destruction are deferred to fixed points of
// the frame so that callbacks never change what the frame loop is walking.
//
// It is process-wide and needs no window, so the scene tree can be tested on its own; the Game
// drives its phases from the frame loop.
#include <string>
#include <vector>

#include "GameObject.h"
#include "StaticBehaviour.h"
#include "TraversalOrder.h"
#include "WalkableList.h"

namespace orv {

class Registry {
public:
    static Registry& instance();
    Registry() {
        _rootObjects.countChangesIn(&_structure, nullptr);
        _structure.listChanged = &TraversalOrder::listChanged;
        _structure.listContext = &_traversal;
        _traversal.attach(this);
    }

    // Called by the GameObject constructor: queues the object for the next registration phase.
    void requestRegistration(GameObject* object);
    // Registers the new objects, then starts every component constructed since the last phase.
    void registerAndStart();
    // Queues an object (and its subtree) for deletion; soft mode keeps _keepOnSoftDestroy subtrees.
    void destroy(GameObject* object, bool hard);
    // Destroys components and frees the queued objects.
    void processDeletion();
    // The first registered object with exactly this name, or null.
    GameObject* findObject(const std::string& name) const;
    // Soft destruction of every root object, in list order ("deleteAll", "exitGame").
    void destroyAllSoft();

    // List bookkeeping of GameObject::setParent (the new parent is never the object itself).
    void moveForParentChange(GameObject* object, GameObject* newParent);
    // Takes a removed component out of the start queue and frees it at the next deletion phase:
    // it may be the component whose code is running, and walks in progress may still hold it.
    void retireComponent(StaticBehaviour* component);

    // Traversal bookkeeping: true the first time an object is reached in the current walk, so an
    // object re-parented during a walk is not visited twice by it.
    bool visitOnce(unsigned& stamp) {
        if (_structure.beforeChange != nullptr) _structure.beforeChange(_structure.context);  // see noteSceneEvent
        if (stamp == _traversalStamp) return false;
        stamp = _traversalStamp;
        return true;
    }
    // Starts a new walk over the root objects and calls fn on each.
    template <typename Fn>
    void walkRoots(Fn&& fn) {
        startTraversal();
        _rootObjects.walk(fn);
    }
    // A new walk: objects reached from now on count as not yet visited.
    void startTraversal() {
        if (_structure.beforeChange != nullptr) _structure.beforeChange(_structure.context);  // see noteSceneEvent
        ++_traversalStamp;
    }
    // An object (and, for a transform, its subtree) became dirty or changed its registry state.
    // A traversal that skips the state checks and refreshes of a part of the scene known to be
    // unchanged must hear of it first.
    void noteSceneEvent(GameObject* object) {
        if (_structure.beforeChange != nullptr) _structure.beforeChange(_structure.context);
        _traversal.sceneEvent(object);
    }
    // The update and fixedUpdate traversals of every root object, in list order: the walks of
    // walkRoots with GameObject::update / fixedUpdate, taken from a flat copy of the tree.
    void updateAll() { _traversal.update(*this); }
    void fixedUpdateAll() { _traversal.fixedUpdate(*this); }
    // Frees components retired outside a deletion phase (tests, shut-down).
    void freeRetiredComponents();

    bool _processingDeletion = false;
    WalkableList<GameObject> _allObjects;
    WalkableList<StaticBehaviour> _unstartedComponents;
    WalkableList<GameObject> _rootObjects;
    WalkableList<GameObject> _newObjects;
    WalkableList<GameObject> _deletionQueue;
    // Counts every change of _rootObjects and of the objects' child and component lists.
    ChangeCounter _structure;

private:
    // visitOnce for the traversal's own steps, which must not count as a callback's visit check.
    bool stampVisit(unsigned& stamp) {
        if (stamp == _traversalStamp) return false;
        stamp = _traversalStamp;
        return true;
    }
    friend class TraversalOrder;

    std::vector<StaticBehaviour*> _retiredComponents;
    unsigned _traversalStamp = 0;
    TraversalOrder _traversal;
};

}  // namespace orv
