/*
 * Builds a box body from full edge lengths: start hands the shape to buildBody, which runs
 * configure before registering the body.
 */
#include "components/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

namespace orv {

BoxCollider::BoxCollider(float mass, float sizeX, float sizeY, float sizeZ)
    : AbstractCollider(mass), _size{sizeX, sizeY, sizeZ} {}

void BoxCollider::start() {
    // Bullet takes half extents, so an edge of 4 becomes 2.
    buildBody(new btBoxShape(btVector3(0.5f * _size[0], 0.5f * _size[1], 0.5f * _size[2])));
}

void BoxCollider::configure() {
    _body->setRestitution(0.5f);
    _body->setFriction(0.27f);
    if (_mass > 0.0f) _body->setFriction(0.6f);
    _body->setDamping(0.3f, 0.2f);
    _body->setActivationState(DISABLE_DEACTIVATION);
}

}  // namespace orv
