/*
 * Holds the frame loop's shared time values and two conversions to seconds.
 */
#include "Time.h"

#include "input/DeviceInput.h"

namespace orv {

sf::Clock engineClock;
float deltaTime = 0.0f;
float timeScale = 1.0f;
uint32_t fixedStepCount = 0;
int32_t triangleCount = 0;

float secondsSinceStart() {
    uint32_t micros = devices::clockMicros();
    return static_cast<float>(micros) * kMicroseconds;
}

// At timeScale 0.5 a step simulates about 0.004167 seconds.
float fixedDelta() { return timeScale * kFixedStep; }

}  // namespace orv
