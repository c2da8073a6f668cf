#pragma once
// Fixed GL state every render pass relies on, and the lights uniform buffer.
// The render pass itself is Game::renderScene (defined in RenderState.cpp).

namespace orv {

// Depth test (less, writes on), counter-clockwise front faces with back faces culled, alpha
// blending (source alpha, one minus source alpha), black clear colour. Called at start-up and
// after every presented frame.
void applyDefaultGLState();
// Creates the "Lights" uniform buffer (1280 bytes from lightBlockData) if it does not exist yet.
void createLightsBuffer();
// Fills the light records from activeLights (at most 16) and uploads the block.
void uploadLights();

}  // namespace orv
