#pragma once
// The root of every component: owner, enabled flag and the event slots the engine calls.

namespace orv {

class GameObject;
struct CollisionInfo;

class StaticBehaviour {
public:
    // Queues the component for its start in the next registration and start phase.
    StaticBehaviour();
    // Leaves the start queue: a component destroyed before its start is never started.
    virtual ~StaticBehaviour();

    StaticBehaviour(const StaticBehaviour&) = delete;
    StaticBehaviour& operator=(const StaticBehaviour&) = delete;

    virtual void setActive(bool active) { _enabled = active; }
    virtual void start() = 0;
    virtual void onDestroy() = 0;
    virtual void onCollisionStay(CollisionInfo*) {}
    virtual void onCollisionEnter(CollisionInfo*) {}
    virtual void onCollisionExit(CollisionInfo*) {}
    virtual void onTriggerStay(CollisionInfo*) {}
    virtual void onTriggerEnter(CollisionInfo*) {}
    virtual void onTriggerExit(CollisionInfo*) {}
    // Never called by the engine; kept for components that want to be poked by other code.
    virtual void onCollision(CollisionInfo*) {}
    virtual void onCollision(StaticBehaviour*) {}

    // Binds the component to an object; only GameObject::addComponent calls it.
    // Refuses a second attach to the same object, and a component that already has another owner:
    // moving it would delete it from under its caller.
    bool attachTo(GameObject* target);

    GameObject* getOwner() const { return _owner; }
    bool isEnabled() const { return _enabled; }

    GameObject* _owner = nullptr;
    bool _enabled = true;
    // Set once onDestroy has been called: a component is destroyed exactly once, even when a
    // callback removes it while its object is being deleted.
    bool _destroying = false;
};

}  // namespace orv
