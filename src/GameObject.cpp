#include "GameObject.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iostream>
#include <unordered_map>
#include <unordered_set>

#include "Registry.h"

namespace orv {

namespace {

// Every object that exists, by handle, and the set of their addresses.
struct LiveObjects {
    std::unordered_map<std::uintptr_t, GameObject*> byHandle;
    std::unordered_set<const GameObject*> addresses;
    std::uintptr_t nextHandle = 1;
};

LiveObjects& liveObjects() {
    // Never destroyed, like the registry: objects may outlive static destruction at exit.
    static LiveObjects* live = new LiveObjects();
    return *live;
}

constexpr float kDegToRad = 0.017453292f;

glm::mat4 rotationMatrix(float ax, float ay, float az, float degrees) {
    glm::vec3 axis(ax, ay, az);
    // glm::rotate normalises the axis; a zero axis would give NaNs, so it means "no rotation".
    if (glm::dot(axis, axis) == 0.0f || !std::isfinite(glm::dot(axis, axis))) return glm::mat4(1.0f);
    return glm::rotate(glm::mat4(1.0f), degrees * kDegToRad, axis);
}

void setBasis(glm::mat4& target, const glm::mat4& source) {
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
}

}  // namespace

GameObject::GameObject(GameObject* parent) : _parent(parent) {
    LiveObjects& live = liveObjects();
    _handle = live.nextHandle++;
    live.byHandle[_handle] = this;
    live.addresses.insert(this);
    Registry& registry = Registry::instance();
    _children.countChangesIn(&registry._structure, this, kChildList);
    _dynamicComponents.countChangesIn(&registry._structure, this, kComponentList);
    if (parent != nullptr) {
        _worldTransform = parent->_worldTransform;
        parent->_children.push_back(this);
    }
    registry.requestRegistration(this);
    _name = "New GameObject";
}

GameObject::~GameObject() {
    LiveObjects& live = liveObjects();
    live.byHandle.erase(_handle);
    live.addresses.erase(this);
    s_dirtyFlags.release(_dirtySlot);
}

bool GameObject::isLive(const GameObject* object) {
    return object != nullptr && liveObjects().addresses.count(object) != 0;
}

GameObject* GameObject::fromHandle(std::uintptr_t handle) {
    if (handle == 0) return nullptr;
    auto& byHandle = liveObjects().byHandle;
    auto it = byHandle.find(handle);
    return it != byHandle.end() ? it->second : nullptr;
}

void GameObject::setActive(bool active) {
    if (active == _active) return;
    _active = active;
    _components.walk([active](StaticBehaviour* c) { c->setActive(active); });
}

void GameObject::addComponent(StaticBehaviour* component) {
    if (component == nullptr || !component->attachTo(this)) return;
    if (auto* dynamic = dynamic_cast<DynamicBehaviour*>(component))
        _dynamicComponents.push_back(dynamic);
    else
        _staticComponents.push_back(component);
    _components.push_back(component);
}

void GameObject::removeComponent(StaticBehaviour* component) {
    if (component == nullptr || component->_destroying) return;
    _dynamicComponents.removeFirst(dynamic_cast<DynamicBehaviour*>(component));
    _staticComponents.removeFirst(component);
    if (!_components.removeFirst(component)) return;
    component->_destroying = true;
    component->onDestroy();
    // The free is deferred to the next deletion phase: the component may be the one whose code is
    // running right now (a script removing itself), and walks in progress may still hold it.
    Registry::instance().retireComponent(component);
}

void GameObject::markDirty() {
    // Also for an object already dirty: its matrices are about to change again.
    noteTransformInputChange();
    if (isDirty()) return;
    // One note for the whole subtree: it lies in one walk segment (see TraversalOrder).
    Registry::instance().noteSceneEvent(this);
    markSubtreeDirty();
}

void GameObject::markSubtreeDirty() {
    setDirty(true);
    _children.walk([](GameObject* child) {
        if (!child->isDirty()) child->markSubtreeDirty();
    });
}

void GameObject::refreshTransform(bool clearDirty) { refreshTransform(clearDirty, false); }

void GameObject::refreshTransform(bool clearDirty, bool parentChanged) {
    // A child whose parent's world matrix was just recomputed is recomputed too, dirty or not:
    // otherwise a child refreshed earlier in the same walk would keep its parent's old matrix.
    if ((!parentChanged && !isDirty()) || _state != 1) return;
    if (_worldComputedAt != s_transformInputChanges) {
        const glm::mat4 world = _parent != nullptr ? _parent->_worldTransform * _localTransform : _localTransform;
        if (std::memcmp(&world, &_worldTransform, sizeof world) != 0) {
            _worldTransform = world;
            noteTransformInputChange();  // the children's matrices follow from this one
        }
        _worldComputedAt = s_transformInputChanges;
    }
    if (_traceParentChange) {
        std::cout << "Updating object that had its parent change: " << _name
                  << " parent is now: " << (_parent != nullptr ? _parent->_name : std::string("NULL")) << std::endl;
    }
    if (clearDirty) setDirty(false);
    _children.walk([clearDirty](GameObject* child) { child->refreshTransform(clearDirty, true); });
}

glm::mat4 GameObject::currentWorldTransform() const {
    const GameObject* topmostDirty = nullptr;
    for (const GameObject* o = this; o != nullptr; o = o->_parent)
        if (o->isDirty()) topmostDirty = o;
    if (topmostDirty == nullptr) return _worldTransform;
    // Above the topmost changed object every stored matrix is fresh.
    glm::mat4 world = _localTransform;
    for (const GameObject* o = this; o != topmostDirty;) {
        o = o->_parent;
        world = o->_localTransform * world;
    }
    return topmostDirty->_parent != nullptr ? topmostDirty->_parent->_worldTransform * world : world;
}

namespace {

// The current world matrix of a parent, or identity for a root.
glm::mat4 parentWorld(const GameObject* parent) {
    return parent != nullptr ? parent->currentWorldTransform() : glm::mat4(1.0f);
}

}  // namespace

void GameObject::setPos(float x, float y, float z) {
    markDirty();
    _localTransform[3] = glm::vec4(x, y, z, 1.0f);
}

void GameObject::setWorldPos(float x, float y, float z) {
    markDirty();
    glm::vec4 world(x, y, z, 1.0f);
    _localTransform[3] = _parent != nullptr ? glm::inverse(parentWorld(_parent)) * world : world;
}

void GameObject::rotate(float ax, float ay, float az, float degrees) {
    markDirty();
    _localTransform = _localTransform * rotationMatrix(ax, ay, az, degrees);
}

void GameObject::setRotation(float ax, float ay, float az, float degrees) {
    markDirty();
    setBasis(_localTransform, rotationMatrix(ax, ay, az, degrees));
}

void GameObject::setWorldRotation(float ax, float ay, float az, float degrees) {
    // The world position is the current one: a setPos earlier in the same step is kept.
    glm::mat4 world = currentWorldTransform();
    markDirty();
    setBasis(world, rotationMatrix(ax, ay, az, degrees));
    _worldTransform = world;
    if (_parent != nullptr) {
        _localTransform = glm::inverse(parentWorld(_parent)) * _worldTransform;
    } else {
        _localTransform = _worldTransform;
    }
}

void GameObject::setRotationQ(float w, float x, float y, float z) {
    markDirty();
    // The quaternion is used as given, not normalised: scripts may rely on the scale it carries.
    glm::mat3 r = glm::mat3_cast(glm::quat(w, x, y, z));
    _localTransform[0] = glm::vec4(r[0], 0.0f);
    _localTransform[1] = glm::vec4(r[1], 0.0f);
    _localTransform[2] = glm::vec4(r[2], 0.0f);
}

glm::vec3 GameObject::getScale() const {
    return glm::vec3(glm::length(glm::vec3(_localTransform[0])), glm::length(glm::vec3(_localTransform[1])),
                     glm::length(glm::vec3(_localTransform[2])));
}

void GameObject::setScale(float x, float y, float z) {
    markDirty();
    const float scale[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        glm::vec3 column(_localTransform[c]);
        float length = glm::length(column);
        // A column without a direction (a quaternion of length 0 made it so) takes the
        // unrotated axis.
        glm::vec3 direction = length > 0.0f && std::isfinite(length) ? column / length : glm::vec3(glm::mat3(1.0f)[c]);
        _localTransform[c] = glm::vec4(direction * scale[c], 0.0f);
    }
}

void GameObject::lookAt(float tx, float ty, float tz) {
    // From where the object is now: a setPos earlier in the same step counts.
    glm::mat4 world = currentWorldTransform();
    markDirty();
    glm::vec3 eye(world[3]);
    glm::vec3 toTarget = glm::vec3(tx, ty, tz) - eye;
    // A target at the object's own position has no direction: keep the current orientation.
    if (!(glm::dot(toTarget, toTarget) > 1e-12f) || !std::isfinite(glm::dot(toTarget, toTarget))) return;
    glm::vec3 f = glm::normalize(toTarget);
    glm::vec3 side = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), f);
    // Straight above or below, world up gives no side direction; world z stands in for it so the
    // matrix stays finite and orthonormal.
    if (glm::dot(side, side) < 1e-12f) side = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);
    glm::vec3 s = glm::normalize(side);
    glm::vec3 v = glm::normalize(glm::cross(f, s));
    world[0] = glm::vec4(s, 0.0f);
    world[1] = glm::vec4(v, 0.0f);
    world[2] = glm::vec4(f, 0.0f);
    _worldTransform = world;
    _localTransform = _parent != nullptr ? glm::inverse(parentWorld(_parent)) * _worldTransform : _worldTransform;
}

void GameObject::setWorldTransform(const glm::mat4& m) {
    markDirty();
    if (_parent != nullptr) {
        _worldTransform = m;
        _localTransform = glm::inverse(parentWorld(_parent)) * m;
    } else {
        _localTransform = m;
    }
}

void GameObject::setParent(GameObject* newParent) {
    markDirty();
    refreshTransform(false);
    // Where the object is now, also when it or an ancestor moved in this step (the refresh
    // above reads the parent's stored matrix, and skips an object not yet registered).
    glm::mat4 world = currentWorldTransform();
    if (newParent == this) return;
    for (GameObject* p = newParent; p != nullptr; p = p->_parent) {
        if (p == this) {
            // Would close a loop in the tree; every traversal would then recurse forever.
            std::cout << "Cannot make object \"" << _name << "\" a child of its own descendant \"" << newParent->_name
                      << "\"" << std::endl;
            return;
        }
    }
    Registry::instance().moveForParentChange(this, newParent);
    refreshTransform(false);
    setWorldTransform(world);
}

bool GameObject::firstVisit() { return Registry::instance().visitOnce(_visitStamp); }

void GameObject::update() {
    walkTree([](DynamicBehaviour* c) { c->update(); });
}

void GameObject::fixedUpdate() {
    walkTree([](DynamicBehaviour* c) { c->fixedUpdate(); });
}

void GameObject::render() {
    if (_state > 1 || !Registry::instance().visitOnce(_visitStamp)) return;
    _dynamicComponents.walk([](DynamicBehaviour* c) {
        if (c->_enabled) c->onRender();
    });
    _children.walk([](GameObject* child) {
        if (child->_active) child->render();
    });
    refreshTransform(true);
}

template <class Slot>
void GameObject::deliver(Slot slot, CollisionInfo* info) {
    _components.walk([&](StaticBehaviour* c) { (c->*slot)(info); });
    _children.walk([&](GameObject* child) {
        if (child->_active) child->deliver(slot, info);
    });
}

void GameObject::onCollisionStay(CollisionInfo* info) { deliver(&StaticBehaviour::onCollisionStay, info); }
void GameObject::onCollisionEnter(CollisionInfo* info) { deliver(&StaticBehaviour::onCollisionEnter, info); }
void GameObject::onCollisionExit(CollisionInfo* info) { deliver(&StaticBehaviour::onCollisionExit, info); }
void GameObject::onTriggerStay(CollisionInfo* info) { deliver(&StaticBehaviour::onTriggerStay, info); }
void GameObject::onTriggerEnter(CollisionInfo* info) { deliver(&StaticBehaviour::onTriggerEnter, info); }
void GameObject::onTriggerExit(CollisionInfo* info) { deliver(&StaticBehaviour::onTriggerExit, info); }

}  // namespace orv
