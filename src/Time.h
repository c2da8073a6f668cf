#pragma once
// Process-wide time values of the frame loop.
#include <SFML/System/Clock.hpp>
#include <cstdint>

namespace orv {

// The fixed step is the float nearest 1/120 (bit pattern 0x3C088889).
constexpr float kFixedStep = 0.008333334f;
constexpr float kDeltaCap = 0.2f;
constexpr float kMicroseconds = 1e-6f;

extern sf::Clock engineClock;    // started during static initialisation
extern float deltaTime;          // real duration of the last frame, unscaled and unclamped
extern float timeScale;          // scales the simulated length of a fixed step; never negative
extern uint32_t fixedStepCount;  // fixed steps started since program start (first step is 1)
extern int32_t triangleCount;    // triangles drawn since the frame loop last reset it

// The engine clock in seconds: its microseconds truncated to 32 bits (wrapping after ~71.6 min).
float secondsSinceStart();
// timeScale x the fixed step: the simulated duration of one fixed step.
float fixedDelta();

}  // namespace orv
