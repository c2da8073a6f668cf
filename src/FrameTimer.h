#pragma once
// The frame loop's timing arithmetic as a pure computation over clock readings, all in 32-bit
// floats: the real delta, the capped accumulator, the whole fixed steps to run and the FPS marks.
#include <cstdint>

#include "Time.h"

namespace orv {

struct FrameTimer {
    uint32_t lastFrameStamp = 0;  // clock reading (microseconds) at the start of the previous frame
    float accumulator = 0.0f;     // simulated time not yet consumed by fixed steps
    int32_t frameCount = 0;
    int32_t previousFpsMark = 0;
    int32_t currentFpsMark = 0;

    struct Frame {
        float deltaTime;  // real, unscaled, uncapped
        int32_t steps;    // fixed steps to run this frame (at most 24)
    };

    // Starts a frame at clock reading `nowMicros`; `stepsSoFar` is the fixed-step count reached
    // before this frame's steps (the FPS mark is taken when it is a multiple of 120).
    Frame beginFrame(uint32_t nowMicros, uint32_t stepsSoFar) {
        Frame f{};
        f.deltaTime = static_cast<float>(nowMicros - lastFrameStamp) * kMicroseconds;  // modulo 2^32
        lastFrameStamp = nowMicros;
        accumulator = (f.deltaTime < kDeltaCap ? f.deltaTime : kDeltaCap) + accumulator;
        f.steps = static_cast<int32_t>(accumulator / kFixedStep);
        accumulator = accumulator - static_cast<float>(f.steps) * kFixedStep;
        frameCount = frameCount + 1;
        if (stepsSoFar % 120 == 0 && f.steps != 0) {
            previousFpsMark = currentFpsMark;
            currentFpsMark = frameCount;
        }
        return f;
    }

    // The title's FPS figure: frames between the two most recent marks.
    int32_t fps() const { return currentFpsMark - previousFpsMark; }
};

}  // namespace orv
