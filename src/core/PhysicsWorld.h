#pragma once
// The process-wide physics world (created by the Game constructor) and its per-step entry point.

namespace orv {

// Creates the Bullet world with gravity (0, -30, 0).
void createPhysicsWorld();
// One fixed physics step with its collision and trigger events.
void stepPhysics(float timeStep);

}  // namespace orv
