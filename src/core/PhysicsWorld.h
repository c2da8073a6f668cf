#pragma once
// The process-wide physics world (created by the Game constructor) and its per-step entry point.

class btDiscreteDynamicsWorld;

namespace orv {

// The one dynamics world of the process; null until createPhysicsWorld has run. It lives for the
// whole run (bodies may still be registered with it during shut-down).
extern btDiscreteDynamicsWorld* physicsWorld;

// Creates the Bullet world with gravity (0, -30, 0). Later calls keep the existing world.
void createPhysicsWorld();
// One fixed physics step with its collision and trigger events (CollisionTracker::stepPhysics).
void stepPhysics(float timeStep);

}  // namespace orv
