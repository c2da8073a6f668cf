#include "components/AbstractCollider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "GameObject.h"
#include "core/CollisionTracker.h"

namespace orv {

AbstractCollider::AbstractCollider(float mass) : _mass(mass) {}

AbstractCollider::~AbstractCollider() {
    // Normally onDestroy has released the body already. A collider freed without it would leave
    // a dangling body in the world, so it is released here as well.
    releaseBody();
}

btTransform AbstractCollider::toPhysics(const glm::mat4& m) {
    // glm is column-major: m[c][r] is row r, column c. Scale stays in the basis.
    btMatrix3x3 basis(m[0][0], m[1][0], m[2][0],
                      m[0][1], m[1][1], m[2][1],
                      m[0][2], m[1][2], m[2][2]);
    return btTransform(basis, btVector3(m[3][0], m[3][1], m[3][2]));
}

glm::mat4 AbstractCollider::toMatrix(const btTransform& t) {
    glm::mat4 m(1.0f);
    const btMatrix3x3& basis = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[c][r] = basis[r][c];
    const btVector3& origin = t.getOrigin();
    m[3] = glm::vec4(origin.x(), origin.y(), origin.z(), 1.0f);
    return m;
}

btTransform AbstractCollider::toPhysicsUnscaled(const glm::mat4& m, glm::vec3& scale) {
    glm::mat4 unscaled = m;
    for (int c = 0; c < 3; ++c) {
        float length = glm::length(glm::vec3(m[c]));
        // A column without length (or not finite) has no direction to keep: it stays as it is.
        bool usable = length > 1e-12f && std::isfinite(length);
        scale[c] = usable ? length : 1.0f;
        if (usable) unscaled[c] = glm::vec4(glm::vec3(m[c]) / length, 0.0f);
    }
    return toPhysics(unscaled);
}

glm::mat4 AbstractCollider::matrixFromBody() const {
    glm::mat4 m = toMatrix(_body->getWorldTransform());
    for (int c = 0; c < 3; ++c) m[c] *= _scale[c];
    return m;
}

void AbstractCollider::buildBody(btCollisionShape* shape) {
    // Built once; a collider that was never attached has no transform to start from.
    if (_body != nullptr || _owner == nullptr) {
        delete shape;
        return;
    }
    _ownedShape = shape;
    btTransform start = toPhysicsUnscaled(_owner->currentWorldTransform(), _scale);
    shape->setLocalScaling(btVector3(_scale.x, _scale.y, _scale.z));
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (_mass > 0.0f) shape->calculateLocalInertia(_mass, inertia);
    _ownedMotionState = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo info(_mass, _ownedMotionState, shape, inertia);
    _body = new btRigidBody(info);
    configure();
    _body->setUserPointer(this);
    CollisionTracker::instance().registerBody(_body);
    afterRegister();
    applyTrigger();
}

void AbstractCollider::removeBody() {
    if (_body == nullptr) return;
    CollisionTracker::instance().unregisterBody(_body);
    delete _body;
    _body = nullptr;
}

void AbstractCollider::releaseBody() {
    removeBody();
    delete _ownedMotionState;
    _ownedMotionState = nullptr;
    delete _ownedShape;
    _ownedShape = nullptr;
}

void AbstractCollider::teleportToOwner() {
    glm::vec3 scale;
    btTransform t = toPhysicsUnscaled(_owner->currentWorldTransform(), scale);
    if (btMotionState* state = _body->getMotionState()) state->setWorldTransform(t);
    _body->setWorldTransform(t);
}

namespace {

bool samePlace(const btTransform& a, const btTransform& b) {
    constexpr btScalar kTolerance = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > kTolerance * kTolerance) return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > kTolerance * kTolerance) return false;
    return true;
}

}  // namespace

void AbstractCollider::meetStaticBodies() {
    // Bullet's default filter never pairs two static bodies (a mass-0 body is static to Bullet),
    // and it checks a pair only while one of the bodies is awake. A static body that a script
    // moves would then pass through static triggers and walls without a single event. From its
    // first move on, it is filtered like a moving body and kept awake: it meets static bodies, and
    // contact response stays as it was (both sides are immovable to the solver). Bodies that never
    // move keep the default filter, so a level of static boxes on static floors costs nothing.
    _meetsStaticBodies = true;
    if (btBroadphaseProxy* proxy = _body->getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = btBroadphaseProxy::KinematicFilter;
        proxy->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    _body->forceActivationState(DISABLE_DEACTIVATION);
}

void AbstractCollider::fixedUpdate() {
    if (_body == nullptr || _owner == nullptr) return;
    if (_mass < 0.1f) {
        // Static or kinematic use: the body follows the object; velocities are left alone.
        glm::vec3 scale;
        if (!_meetsStaticBodies && _body->isStaticObject() &&
            !samePlace(toPhysicsUnscaled(_owner->currentWorldTransform(), scale), _body->getWorldTransform()))
            meetStaticBodies();
        teleportToOwner();
        return;
    }
    // Moved by someone else since its last refresh: the body jumps there, keeping its velocity.
    if (_owner->isDirty()) teleportToOwner();
    _owner->setWorldTransform(matrixFromBody());
}

void AbstractCollider::addForce(float x, float y, float z) {
    if (_body == nullptr) return;
    _body->applyCentralForce(btVector3(x, y, z));
}

void AbstractCollider::setForce(float x, float y, float z) {
    if (_body == nullptr) return;
    _body->clearForces();
    _body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    addForce(x, y, z);
}

void AbstractCollider::setTrigger(bool flag) {
    _isTrigger = flag;
    applyTrigger();
}

void AbstractCollider::applyTrigger() {
    if (_body == nullptr) return;
    int flags = _body->getCollisionFlags();
    if (_isTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    _body->setCollisionFlags(flags);
}

bool AbstractCollider::isTriggerNow() const {
    if (_body == nullptr) return _isTrigger;
    return (_body->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace orv
