#pragma once
// Base of the collider components: a rigid body in the physics world, kept in step with its object.
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <glm/glm.hpp>

#include "DynamicBehaviour.h"

class btRigidBody;
class btCollisionShape;
class btMotionState;

namespace orv {

class AbstractCollider : public DynamicBehaviour {
public:
    explicit AbstractCollider(float mass);
    // The body is released by onDestroy; a collider destroyed without it (never attached) still
    // frees whatever it built.
    ~AbstractCollider() override;

    void onDestroy() override { releaseBody(); }
    void update() override {}
    // Box, sphere and capsule: light bodies follow the object, heavier ones move it.
    void fixedUpdate() override;
    void onRender() override {}
    // Takes the body out of the world and frees it (with its shape and motion state).
    virtual void releaseBody();

    // Script operations; without a body they do nothing (setTrigger only stores the flag).
    void addForce(float x, float y, float z);
    void setForce(float x, float y, float z);
    void setTrigger(bool flag);
    // Trigger state as the collision tracker sees it: the body's no-contact-response flag, or
    // the stored flag while there is no body.
    bool isTriggerNow() const;

    btRigidBody* getBody() const { return _body; }

    // Conversion between an object matrix (column-major, scale kept in the basis) and a physics
    // transform.
    static btTransform toPhysics(const glm::mat4& m);
    static glm::mat4 toMatrix(const btTransform& t);
    // The same without the scale, which is returned per axis: Bullet's collision algorithms take
    // a body's basis for a rotation, and a scaled one makes them miss contacts (a trigger box
    // scaled 4 times along x reported nothing even at its centre). The scale goes to the shape
    // (its local scaling) instead.
    static btTransform toPhysicsUnscaled(const glm::mat4& m, glm::vec3& scale);
    // The object's matrix for the body's transform: its position and rotation, with the scale the
    // collider started with.
    glm::mat4 matrixFromBody() const;

    btRigidBody* _body = nullptr;
    // The collision tracker's entry for this collider while it is registered (its slot in the
    // tracker's table), else kNoTrackerSlot.
    static constexpr std::uint32_t kNoTrackerSlot = 0xffffffffu;
    std::uint32_t _trackerSlot = kNoTrackerSlot;
    float _mass = 0.0f;
    bool _isTrigger = false;
    btTransform _startTransform = btTransform::getIdentity();
    // The object's world scale when the body was built, given to the shape.
    glm::vec3 _scale{1.0f};

protected:
    // Builds the body of a box, sphere or capsule around the given shape (which it then owns)
    // and registers it; the kind applies its own settings in `configure` before registration.
    void buildBody(btCollisionShape* shape);
    virtual void configure() {}
    virtual void afterRegister() {}
    void applyTrigger();
    // Takes the body out of the world and frees it; the shared first half of every releaseBody.
    void removeBody();
    // Puts the body (and its motion state) where the object is now.
    void teleportToOwner();
    // A static body that its object carries along: from now on it pairs with static bodies too.
    void meetStaticBodies();
    bool _meetsStaticBodies = false;
    // Frees the shape and motion state owned alongside the body.
    btCollisionShape* _ownedShape = nullptr;
    btMotionState* _ownedMotionState = nullptr;
};

}  // namespace orv
