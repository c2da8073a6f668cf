#include "core/PhysicsWorld.h"

namespace orv {

// Placeholder until the physics subsystem lands.
void createPhysicsWorld() {}
void stepPhysics(float) {}

}  // namespace orv
