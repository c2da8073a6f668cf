/*
 * Makes a Bullet sphere shape at start and hands it to buildBody; configure dereferences _body, so
 * it may run only once that exists.
 */
#include "components/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

namespace orv {

SphereCollider::SphereCollider(float mass, float radius) : AbstractCollider(mass), _radius(radius) {}

void SphereCollider::start() {
    auto* shape = new btSphereShape(_radius);
    shape->setMargin(0.01f);
    buildBody(shape);
}

void SphereCollider::configure() {
    _body->setRestitution(0.7f);
    _body->setFriction(0.6f);
    _body->setDamping(0.003f, 0.01f);
}

}  // namespace orv
