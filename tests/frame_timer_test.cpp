// The frame loop's timing fed with clock readings: whole fixed steps, the 0.2 s cap, FPS marks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FrameTimer.h"

using orv::FrameTimer;

namespace {

// Runs frames `periodMicros` apart and returns the steps of each; stepCount follows the steps.
std::vector<int> stepsAt(FrameTimer& timer, uint32_t& now, uint32_t& stepCount, uint32_t periodMicros, int frames) {
    std::vector<int> steps;
    for (int i = 0; i < frames; ++i) {
        now += periodMicros;
        FrameTimer::Frame f = timer.beginFrame(now, stepCount);
        stepCount += static_cast<uint32_t>(f.steps);
        steps.push_back(f.steps);
    }
    return steps;
}

TEST(FrameTimer, FixedStepIsTheFloatNearestOneOver120) {
    float step = orv::kFixedStep;
    uint32_t bits;
    std::memcpy(&bits, &step, sizeof bits);
    EXPECT_EQ(bits, 0x3C088889u);
}

TEST(FrameTimer, StepsPerFrameAtSteadyRates) {
    struct Case {
        const char* name;
        uint32_t periodMicros;
        int settledSteps;  // steps in every settled frame, or -1 for alternating 1 and 0
    };
    for (Case c : {Case{"60 fps", 16667, 2}, Case{"120 fps", 8334, 1}, Case{"240 fps", 4167, -1}}) {
        FrameTimer timer;
        uint32_t now = 0, count = 0;
        auto steps = stepsAt(timer, now, count, c.periodMicros, 240);
        int total = 0;
        for (int i = 10; i < 240; ++i) {
            total += steps[i];
            if (c.settledSteps >= 0) EXPECT_NEAR(steps[i], c.settledSteps, 1) << c.name << " frame " << i;
            else EXPECT_LE(steps[i], 1) << c.name;
        }
        // Simulated time tracks real time: 120 steps per second.
        double seconds = 230.0 * c.periodMicros * 1e-6;
        EXPECT_NEAR(total, seconds * 120.0, 2.0) << c.name;
    }
}

TEST(FrameTimer, StallIsCappedAtTwentyFourStepsWhileDeltaStaysReal) {
    FrameTimer timer;
    FrameTimer::Frame f = timer.beginFrame(1000000, 0);
    EXPECT_NEAR(f.deltaTime, 1.0f, 1e-6f);
    EXPECT_EQ(f.steps, 24);
    f = timer.beginFrame(1000000 + 8334, 24);
    EXPECT_EQ(f.steps, 1) << "the excess of the stall is lost, not made up";
}

TEST(FrameTimer, ClockWrapIsAPlainDelta) {
    FrameTimer timer;
    timer.lastFrameStamp = 0xFFFFFFFFu - 999;
    FrameTimer::Frame f = timer.beginFrame(1000, 0);
    EXPECT_NEAR(f.deltaTime, 0.002f, 1e-6f);
}

TEST(FrameTimer, FpsMarks) {
    FrameTimer timer;
    uint32_t now = 0, count = 0;
    // A first frame without steps takes no mark; the first frame with one takes the mark at count 0.
    timer.beginFrame(now += 10, count);
    EXPECT_EQ(timer.currentFpsMark, 0);
    stepsAt(timer, now, count, 8334, 1);
    EXPECT_EQ(timer.currentFpsMark, 2);
    EXPECT_EQ(timer.fps(), 2);
    // 120 steps at one step per frame later, the next mark is 120 frames on.
    stepsAt(timer, now, count, 8334, 125);
    EXPECT_EQ(timer.fps(), 120);

    // A frame whose steps jump over a multiple of 120 takes no mark.
    FrameTimer jumpy;
    uint32_t n = 0, c = 118;
    jumpy.frameCount = 10;
    jumpy.beginFrame(n += 25000, c);  // 3 steps: 118 -> 121, no mark (118 is no multiple of 120)
    EXPECT_EQ(jumpy.currentFpsMark, 0);
}

}  // namespace
