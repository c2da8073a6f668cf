#pragma once
// A node of the scene tree: a named transform with a parent, children and components.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "DirtyFlags.h"
#include "DynamicBehaviour.h"
#include "StaticBehaviour.h"
#include "WalkableList.h"

namespace orv {

class alignas(64) GameObject {
public:
    explicit GameObject(GameObject* parent = nullptr);
    ~GameObject();

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Whether the address belongs to an object that has not been freed.
    static bool isLive(const GameObject* object);
    // Script handles: every object gets an id that is never reused, so a handle kept by a script
    // after its object was freed is detected instead of reaching a new object at the same address.
    // Handle 0 is the null object.
    std::uintptr_t handle() const { return _handle; }
    static GameObject* fromHandle(std::uintptr_t handle);

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    GameObject* getParent() const { return _parent; }
    std::vector<GameObject*> getChildren() const { return _children.snapshot(); }
    bool isActive() const { return _active; }
    void setActive(bool active);
    void setKeepOnSoftDestroy(bool keep) { _keepOnSoftDestroy = keep; }
    int getState() const { return _state; }

    void setParent(GameObject* newParent);

    // Components. The object owns them; removeComponent calls onDestroy and deletes.
    void addComponent(StaticBehaviour* component);
    void removeComponent(StaticBehaviour* component);
    template <class T>
    T* getComponent() const {
        if (auto* found = _dynamicComponents.findIf([](DynamicBehaviour* c) { return dynamic_cast<T*>(c) != nullptr; }))
            return dynamic_cast<T*>(found);
        if (auto* found = _components.findIf([](StaticBehaviour* c) { return dynamic_cast<T*>(c) != nullptr; }))
            return dynamic_cast<T*>(found);
        return nullptr;
    }
    std::vector<StaticBehaviour*> getComponents() const { return _components.snapshot(); }

    // Transform reads: the stored matrices, also while dirty. The world ones are as of the last
    // refresh: a script that moved an object (or an ancestor) reads the old world position until
    // the traversal's refresh, which is the documented rule for getWorldPos, forward, up, right.
    glm::vec3 getPos() const { return glm::vec3(_localTransform[3]); }
    glm::vec3 getWorldPos() const { return glm::vec3(_worldTransform[3]); }
    glm::vec3 forward() const { return glm::vec3(_worldTransform[2]); }
    glm::vec3 up() const { return glm::vec3(_worldTransform[1]); }
    glm::vec3 right() const { return -glm::vec3(_worldTransform[0]); }
    const glm::mat4& getLocalTransform() const { return _localTransform; }
    const glm::mat4& getWorldTransform() const { return _worldTransform; }
    // The world matrix as of now: the stored one, or, when this object or an ancestor changed
    // since the last refresh, the parent chain's local matrices from the topmost changed object
    // down. The writes that work through the world matrix (lookAt, setWorldPos,
    // setWorldRotation, setWorldTransform, setParent) and colliders and sounds start from it, so a
    // local change made earlier in the same step is never thrown away.
    glm::mat4 currentWorldTransform() const;
    // Per axis, the length of the local matrix's basis column: the scale setScale gave, as long
    // as no rotation write dropped it.
    glm::vec3 getScale() const;

    // Transform writes; each marks the subtree dirty first.
    void setPos(float x, float y, float z);
    void setWorldPos(float x, float y, float z);
    void rotate(float ax, float ay, float az, float degrees);
    void setRotation(float ax, float ay, float az, float degrees);
    void setWorldRotation(float ax, float ay, float az, float degrees);
    void setRotationQ(float w, float x, float y, float z);
    // Scales the local basis columns to the given lengths, keeping their directions (and the
    // position): the scale is relative to the parent, and children inherit it.
    void setScale(float x, float y, float z);
    void lookAt(float tx, float ty, float tz);
    void setWorldTransform(const glm::mat4& m);

    void markDirty();
    void refreshTransform(bool clearDirty);
    // Whether the transform changed (here or above) since the object's last refresh.
    bool isDirty() const { return s_dirtyFlags.get(_dirtySlot); }
    // The re-parenting trace: each refresh of this object prints a line. Off unless a debugger or
    // test switches it on.
    void setTraceParentChange(bool on) {
        _traceParentChange = on;
        noteTransformInputChange();  // refreshes that would only clear flags must now print
    }
    // Counts every change that can leave a stored world matrix other than its parent's world
    // matrix times its local one: transform writes (each starts with markDirty), re-parenting,
    // registry state changes, and a refresh that gave a world matrix new bits. A world matrix
    // computed since the last such change is still what a refresh would compute, bit for bit, so
    // the refresh keeps it instead of multiplying again: a dirty object is refreshed by every
    // refresh above it in the same walk, and a level built anew would otherwise multiply each
    // matrix once per ancestor, after the registration computed them all already.
    static void noteTransformInputChange() { ++s_transformInputChanges; }

    // Traversals called by the frame loop.
    void update();
    void fixedUpdate();
    void render();
    // The update/fixedUpdate walk of this subtree with `call` on each component: the children's
    // walks first (in list order), then the components, then the transform refresh.
    template <class Call>
    void walkTree(Call&& call);

    // Forwarding of collision and trigger events to the components and the active children.
    void onCollisionStay(CollisionInfo* info);
    void onCollisionEnter(CollisionInfo* info);
    void onCollisionExit(CollisionInfo* info);
    void onTriggerStay(CollisionInfo* info);
    void onTriggerEnter(CollisionInfo* info);
    void onTriggerExit(CollisionInfo* info);

    // What the update and fixedUpdate traversals touch on every object comes first, in the
    // object's first two cache lines (see alignas above); the rest is read less often.
    int _state = 0;  // 0 new, 1 active, 2 queued for deletion, 3 deleted

private:
    // The slot of this object's dirty flag (see DirtyFlags); flagged at construction.
    std::uint32_t _dirtySlot = s_dirtyFlags.acquire();
    // See setTraceParentChange (read by every refresh).
    bool _traceParentChange = false;
    // Traversal stamp: an object re-parented during a traversal is not visited twice by it.
    unsigned _visitStamp = 0;
    // s_transformInputChanges when the world matrix was last computed (never, for 0).
    std::uint64_t _worldComputedAt = 0;

public:
    WalkableList<GameObject> _children;
    WalkableList<DynamicBehaviour> _dynamicComponents;
    glm::mat4 _localTransform{1.0f};
    glm::mat4 _worldTransform{1.0f};
    GameObject* _parent = nullptr;
    WalkableList<StaticBehaviour> _components;
    WalkableList<StaticBehaviour> _staticComponents;
    std::string _name;
    bool _active = true;
    bool _keepOnSoftDestroy = false;
    // Set when an ancestor was destroyed while this object was still new: it is destroyed right
    // after its registration, so a subtree never outlives the parent that was destroyed.
    bool _destroyWhenRegistered = false;
    bool _destroyHard = true;

    // The lists the traversal keeps copies of name themselves by their owner and one of these.
    static constexpr int kChildList = 0;
    static constexpr int kComponentList = 1;

    // The traversal's walk segment while this object is a root (see TraversalOrder).
    std::uint32_t _walkSegment = ~std::uint32_t(0);
    // The object's position in the registry's list of all objects, so the deletion phase finds it
    // without a scan.
    std::uint32_t _registrySlot = ~std::uint32_t(0);

private:
    void refreshTransform(bool clearDirty, bool parentChanged);
    void markSubtreeDirty();
    void setDirty(bool dirty) { s_dirtyFlags.set(_dirtySlot, dirty); }
    // True the first time the current traversal reaches this object.
    bool firstVisit();
    template <class Slot>
    void deliver(Slot slot, CollisionInfo* info);
    std::uintptr_t _handle = 0;
    static inline std::uint64_t s_transformInputChanges = 1;
    static inline DirtyFlags s_dirtyFlags;
    friend class Game;
    friend class TraversalOrder;
};

template <class Call>
void GameObject::walkTree(Call&& call) {
    if (_state != 1 || !firstVisit()) return;
    _children.walk([&call](GameObject* child) { child->walkTree(call); });
    _dynamicComponents.walk(call);
    refreshTransform(true);
}

}  // namespace orv
