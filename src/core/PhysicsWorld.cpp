#include "core/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "core/CollisionTracker.h"

namespace orv {

btDiscreteDynamicsWorld* physicsWorld = nullptr;

namespace {
// The parts of the world. Never freed: colliders of objects that outlive the frame loop still
// unregister from the world during shut-down, and the pointers keep the memory reachable.
btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
btCollisionDispatcher* dispatcher = nullptr;
btBroadphaseInterface* broadphase = nullptr;
btSequentialImpulseConstraintSolver* solver = nullptr;
}  // namespace

void createPhysicsWorld() {
    if (physicsWorld != nullptr) return;
    btDefaultCollisionConstructionInfo constructionInfo;  // pools of 4096, EPA penetration on
    collisionConfiguration = new btDefaultCollisionConfiguration(constructionInfo);
    dispatcher = new btCollisionDispatcher(collisionConfiguration);
    broadphase = new btDbvtBroadphase();
    solver = new btSequentialImpulseConstraintSolver();
    physicsWorld = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collisionConfiguration);
    physicsWorld->setGravity(btVector3(0.0f, -30.0f, 0.0f));
}

void stepPhysics(float timeStep) { CollisionTracker::instance().stepPhysics(timeStep); }

}  // namespace orv
