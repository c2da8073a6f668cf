// The rule for short presses, frame by frame and sampling by sampling: a key or button pressed
// since the last sampling while it was up there is down at the next sampling and held through
// every sampling of that frame, then let go at the first sampling of the next frame (unless polling
// finds it down); a second tap meanwhile is seen as a second press; held keys are what polling
// finds; presses the game did not read and keys the tools keep are never reported.
#include <gtest/gtest.h>

#include <SFML/Window/Event.hpp>
#include <string>
#include <vector>

#include "input/PressLatch.h"

namespace {

using orv::devices::frameBegins;
using orv::devices::notePress;
using orv::devices::sampledButtons;
using orv::devices::sampledKeys;

sf::Event keyPress(sf::Keyboard::Key key) {
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key.code = key;
    return e;
}

sf::Event buttonPress(sf::Mouse::Button button) {
    sf::Event e{};
    e.type = sf::Event::MouseButtonPressed;
    e.mouseButton.button = button;
    return e;
}

// One sampling (fixed step): whether polling finds the key down, and whether the game is to take
// it as down.
struct Sampling {
    bool polledDown;
    bool expectDown;
};

// One frame: the presses the window reported before it (its events come before its fixed steps),
// then its samplings (none in a frame without a fixed step).
struct Frame {
    int presses;
    std::vector<Sampling> samplings;
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
};

constexpr bool U = false, D = true;

// Nothing pressed or down for two frames: the state left by one case does not reach the next.
void settle() {
    orv::devices::dropPresses();
    for (int i = 0; i < 2; ++i) {
        frameBegins();
        sampledKeys({});
        sampledButtons({});
    }
}

const Case kCases[] = {
    // A frame of one fixed step each.
    {"tap between samplings", {{1, {{U, D}}}, {0, {{U, U}}}, {0, {{U, U}}}}},
    {"two taps between samplings", {{2, {{U, D}}}, {0, {{U, U}}}}},
    {"held across samplings (auto-repeat presses)", {{1, {{D, D}}}, {1, {{D, D}}}, {1, {{D, D}}}, {0, {{U, U}}}}},
    {"released and tapped again while held", {{1, {{D, D}}}, {1, {{U, U}}}, {0, {{U, U}}}}},
    {"tap, then a tap again one sampling later", {{1, {{U, D}}}, {1, {{U, U}}}, {1, {{U, D}}}, {0, {{U, U}}}}},
    {"tap, then one more: up, then down again", {{1, {{U, D}}}, {1, {{U, U}}}, {0, {{U, D}}}, {0, {{U, U}}}}},
    {"nothing pressed", {{0, {{U, U}}}}},
    // Frames of several fixed steps.
    {"tap held through the frame of three steps", {{1, {{U, D}, {U, D}, {U, D}}}, {0, {{U, U}, {U, U}}}}},
    {"tap found down at the first step, released within the frame", {{1, {{D, D}, {U, D}, {U, D}}}, {0, {{U, U}}}}},
    {"held across frames, released within a frame", {{1, {{D, D}, {D, D}}}, {1, {{D, D}, {U, U}, {U, U}}}}},
    {"pressed between steps, released in the next frame",
     {{0, {{U, U}, {D, D}}}, {1, {{D, D}, {U, U}}}, {0, {{U, U}}}}},
    {"second tap while the first is held", {{1, {{U, D}, {U, D}}}, {1, {{U, U}, {U, D}, {U, D}}}, {0, {{U, U}}}}},
    {"second tap, then held", {{1, {{U, D}}}, {1, {{D, U}, {D, D}}}, {0, {{D, D}}}, {0, {{U, U}}}}},
    {"frames without a step keep the press", {{1, {}}, {0, {}}, {0, {{U, D}, {U, D}}}, {0, {}}, {0, {{U, U}}}}},
};

// Runs the cases with `press` noting one press and `sample` sampling with the key polled as given.
template <typename Press, typename Sample>
void runCases(Press press, Sample sample) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        settle();
        int f = 0;
        for (const Frame& frame : c.frames) {
            ++f;
            for (int i = 0; i < frame.presses; ++i) press();
            frameBegins();
            int n = 0;
            for (const Sampling& s : frame.samplings)
                EXPECT_EQ(sample(s.polledDown), s.expectDown) << "frame " << f << ", sampling " << ++n;
        }
    }
}

}  // namespace

TEST(PressLatch, KeysFollowTheRuleFrameByFrame) {
    runCases([] { notePress(keyPress(sf::Keyboard::Escape)); },
             [](bool polledDown) {
                 std::array<bool, 101> polled{};
                 polled[sf::Keyboard::Escape] = polledDown;
                 std::array<bool, 101> down = sampledKeys(polled);
                 // Other keys are untouched.
                 EXPECT_FALSE(down[sf::Keyboard::A]);
                 return down[sf::Keyboard::Escape];
             });
}

TEST(PressLatch, ButtonsFollowTheSameRule) {
    runCases([] { notePress(buttonPress(sf::Mouse::Right)); },
             [](bool polledDown) {
                 std::array<bool, 2> down = sampledButtons({false, polledDown});
                 EXPECT_FALSE(down[0]);
                 return down[1];
             });
}

TEST(PressLatch, DroppedPressesAndReservedKeysAreNotReported) {
    settle();
    // Pressed while the game read no input (no focus, the inspector shown): not the game's.
    notePress(keyPress(sf::Keyboard::W));
    notePress(buttonPress(sf::Mouse::Left));
    orv::devices::dropPresses();
    frameBegins();
    EXPECT_FALSE(sampledKeys({})[sf::Keyboard::W]);
    EXPECT_FALSE(sampledButtons({})[0]);
    // A key the tools keep is never the game's, held or tapped.
    orv::devices::reserveKey(sf::Keyboard::F1);
    std::array<bool, 101> held{};
    held[sf::Keyboard::F1] = true;
    notePress(keyPress(sf::Keyboard::F1));
    frameBegins();
    EXPECT_FALSE(sampledKeys(held)[sf::Keyboard::F1]);
    notePress(keyPress(sf::Keyboard::F1));
    frameBegins();
    EXPECT_FALSE(sampledKeys({})[sf::Keyboard::F1]);
    EXPECT_FALSE(sampledKeys({})[sf::Keyboard::F1]);
}
