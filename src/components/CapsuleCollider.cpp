/*
 * Builds a character's capsule body in start; configure sets its contact response before
 * registration, and afterRegister wakes it afterwards.
 */
#include "components/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

namespace orv {

CapsuleCollider::CapsuleCollider(float mass, float radius, float height)
    : AbstractCollider(mass), _radius(radius), _height(height) {}

// With radius 0.5 and height 2 the cap centres lie 1 apart, so the whole capsule is 1 + 2 x 0.5 =
// 2 tall.
void CapsuleCollider::start() {
    // Bullet's capsule height is the distance between the two cap centres.
    auto* shape = new btCapsuleShape(_radius, 0.5f * _height);
    shape->setMargin(0.01f);
    buildBody(shape);
}

void CapsuleCollider::configure() {
    _body->setRestitution(0.3f);
    _body->setFriction(0.996f);
    _body->setDamping(0.9745f, 0.66f);
    _body->setRollingFriction(0.96f);
    _body->setSpinningFriction(0.9f);
    _body->setActivationState(DISABLE_DEACTIVATION);
    _body->setAngularFactor(btVector3(0.0f, 0.0f, 0.0f));
}

void CapsuleCollider::afterRegister() { _body->activate(true); }

}  // namespace orv
