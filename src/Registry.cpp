#include <algorithm>
#include <iostream>

#include "Registry.h"

namespace orv {

Registry& Registry::instance() {
    // Never destroyed: objects still alive when the process ends stay reachable through it
    // instead of being cut loose by a static destructor.
    static Registry* registry = new Registry();
    return *registry;
}

void Registry::requestRegistration(GameObject* object) {
    if (object->_state != 0) {
        std::cout << "Tried to register an already active or invalid object. Don't do that!";
        return;
    }
    _newObjects.push_back(object);
}

void Registry::registerAndStart() {
    std::vector<GameObject*> registered;
    _newObjects.walk([&](GameObject* object) {
        noteSceneEvent(object);
        object->_state = 1;
        GameObject::noteTransformInputChange();
        object->refreshTransform(false);
        // An object re-parented to no parent before its registration is already listed.
        if (object->_parent == nullptr && !_rootObjects.contains(object)) _rootObjects.push_back(object);
        object->refreshTransform(false);
        object->_registrySlot = static_cast<std::uint32_t>(_allObjects.slotCount());
        _allObjects.push_back(object);
        registered.push_back(object);
    });
    _newObjects.clear();

    _unstartedComponents.walk([](StaticBehaviour* component) {
        GameObject* owner = component->_owner;
        if (owner != nullptr) owner->refreshTransform(false);
        component->start();
        // start() may have removed the component; its owner is then cleared.
        if (component->_owner != nullptr) component->_owner->refreshTransform(false);
    });
    _unstartedComponents.clear();

    // Objects whose ancestor was destroyed while they were new follow it now.
    for (GameObject* object : registered) {
        if (object->_destroyWhenRegistered && object->_state == 1) destroy(object, object->_destroyHard);
    }
    // The walks of the new roots are written now, while their objects were just read.
    if (!registered.empty()) _traversal.prepare(*this);
}

void Registry::destroy(GameObject* object, bool hard) {
    if (object->_state == 3 && _processingDeletion) {
        delete object;
        return;
    }
    if (object->_state != 1) {
        std::cout << "Tried to delete an object that is already marked for deletion, but not ready to be deleted yet!"
                  << std::endl;
        return;
    }
    if (!hard && object->_keepOnSoftDestroy) {
        object->setParent(nullptr);
        return;
    }
    for (GameObject* child : object->getChildren()) {
        if (child->_state == 0) {
            // Created in this frame: it cannot be queued yet, so it goes right after it registers.
            child->_destroyWhenRegistered = true;
            child->_destroyHard = hard;
            continue;
        }
        destroy(child, hard);
    }
    noteSceneEvent(object);
    if (object->_state >= 2) {
        std::cout << "Attempted to queue a game object for deletion that was already deleted before" << std::endl;
    } else {
        _deletionQueue.push_back(object);
    }
    object->_state = 2;
    GameObject::noteTransformInputChange();
}

void Registry::processDeletion() {
    _processingDeletion = true;
    // The objects leave the list of all objects and the root list as holes, each taken at the
    // position kept for it, and the holes are closed once at the end: a whole level goes in one
    // pass instead of a scan of the list per object. The live entries and their order are the
    // same at every moment as with removals one by one.
    const bool rootSlotsKnown = _traversal.rootSlotsKnown();
    _allObjects.beginWalk();
    _rootObjects.beginWalk();
    std::size_t firstHole = _allObjects.slotCount();
    _deletionQueue.walk([this, rootSlotsKnown, &firstHole](GameObject* object) {
        object->_components.walk([this, object](StaticBehaviour* component) {
            if (component->_destroying) return;
            component->_destroying = true;
            component->onDestroy();
            object->_components.removeAll(component);
            object->_dynamicComponents.removeAll(dynamic_cast<DynamicBehaviour*>(component));
            object->_staticComponents.removeAll(component);
            retireComponent(component);
        });
        noteSceneEvent(object);
        object->_state = 3;
        GameObject::noteTransformInputChange();
        const std::size_t slot = object->_registrySlot;
        const bool atSlot = slot < _allObjects.slotCount() && _allObjects.slot(slot) == object;
        firstHole = std::min(firstHole, atSlot ? slot : 0);  // found elsewhere: number them all again
        _allObjects.removeAt(slot, object);
        if (object->_parent == nullptr) {
            const std::size_t rootSlot = rootSlotsKnown ? _traversal.rootSlot(object) : TraversalOrder::kNoSlot;
            if (rootSlot != TraversalOrder::kNoSlot) {
                _rootObjects.removeAt(rootSlot, object);
            } else {
                _rootObjects.removeAll(object);
            }
        } else if (GameObject::isLive(object->_parent)) {
            object->_parent->_children.removeAll(object);
        }
        // Children that were not queued with it (new ones) must not keep pointing at it. They
        // become root objects where they are: their world transform (the chain of local
        // transforms up to the root, as of now) becomes their local one.
        // (Most deleted objects have none left: their children went before them.)
        if (object->_children.empty()) {
            destroy(object, true);
            return;
        }
        glm::mat4 parentWorld = object->_localTransform;
        for (GameObject* p = object->_parent; p != nullptr && GameObject::isLive(p); p = p->_parent)
            parentWorld = p->_localTransform * parentWorld;
        for (GameObject* child : object->getChildren()) {
            child->_localTransform = parentWorld * child->_localTransform;
            child->_worldTransform = child->_localTransform;
            child->markDirty();
            child->_parent = nullptr;
            GameObject::noteTransformInputChange();
            if (child->_state >= 1 && !_rootObjects.contains(child)) _rootObjects.push_back(child);
        }
        destroy(object, true);
    });
    _deletionQueue.clear();
    _rootObjects.endWalk();
    _allObjects.endWalk();
    // The objects after the first hole moved up.
    for (std::size_t i = firstHole; i < _allObjects.slotCount(); ++i)
        if (GameObject* object = _allObjects.slot(i)) object->_registrySlot = static_cast<std::uint32_t>(i);
    _processingDeletion = false;
    freeRetiredComponents();
}

GameObject* Registry::findObject(const std::string& name) const {
    return _allObjects.findIf([&name](GameObject* o) { return o->_name == name; });
}

void Registry::destroyAllSoft() {
    // Every root, whatever its state: one already queued (or still new) gets destroy's
    // "already marked" line. A kept root met again (cut loose by this very walk) is left as it is
    // by destroy itself.
    _rootObjects.walk([this](GameObject* root) { destroy(root, false); });
}

void Registry::moveForParentChange(GameObject* object, GameObject* newParent) {
    GameObject* current = object->_parent;
    if (current == nullptr) {
        if (newParent != nullptr) _rootObjects.removeAll(object);
    } else {
        if (newParent == nullptr) {
            current->_children.removeAll(object);
            // A new object becomes a root at its registration.
            if (object->_state >= 1) _rootObjects.push_back(object);
        } else if (newParent != current) {
            current->_children.removeAll(object);
        }
    }
    if (newParent != current && newParent != nullptr) newParent->_children.push_back(object);
    object->_parent = newParent;
    GameObject::noteTransformInputChange();
}

void Registry::retireComponent(StaticBehaviour* component) {
    _unstartedComponents.removeAll(component);
    component->_owner = nullptr;
    _retiredComponents.push_back(component);
}

void Registry::freeRetiredComponents() {
    // Destructors may run scripts' garbage collectors but never touch the registry lists.
    std::vector<StaticBehaviour*> retired;
    retired.swap(_retiredComponents);
    for (StaticBehaviour* component : retired) delete component;
}

}  // namespace orv
