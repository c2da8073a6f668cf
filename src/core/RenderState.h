#pragma once
// Fixed GL state every render pass relies on, and the lights uniform buffer.

namespace orv {

// Sets the default GL state; called at start-up and after every presented frame.
void applyDefaultGLState();
// Creates the "Lights" uniform buffer if it does not exist yet.
void createLightsBuffer();

}  // namespace orv
