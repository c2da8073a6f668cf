// The rule for short presses, sampling by sampling: a key or button pressed and released between
// two samplings is down at the next sampling and up at the one after; held keys are what polling
// finds; presses the game did not read and keys the tools keep are never reported.
#include <gtest/gtest.h>

#include <SFML/Window/Event.hpp>
#include <string>
#include <vector>

#include "input/PressLatch.h"

namespace {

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

// One sampling: the presses the window reported since the last one, whether polling finds the key
// down, and whether the game is to take it as down.
struct Sampling {
    int presses;
    bool polledDown;
    bool expectDown;
};

struct Case {
    const char* name;
    std::vector<Sampling> samplings;
};

// Two samplings with nothing down: the state left by one case does not reach the next.
void settle() {
    for (int i = 0; i < 2; ++i) {
        sampledKeys({});
        sampledButtons({});
    }
}

const Case kCases[] = {
    {"tap between samplings", {{1, false, true}, {0, false, false}, {0, false, false}}},
    {"two taps between samplings", {{2, false, true}, {0, false, false}}},
    {"held across samplings (auto-repeat presses)", {{1, true, true}, {1, true, true}, {1, true, true}, {0, false, false}}},
    {"released and tapped again while held", {{1, true, true}, {1, false, false}, {0, false, false}}},
    {"tap, then a tap again one sampling later", {{1, false, true}, {1, false, false}, {1, false, true}, {0, false, false}}},
    {"nothing pressed", {{0, false, false}}},
};

}  // namespace

TEST(PressLatch, KeysFollowTheRuleSamplingBySampling) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        settle();
        int n = 0;
        for (const Sampling& s : c.samplings) {
            for (int i = 0; i < s.presses; ++i) notePress(keyPress(sf::Keyboard::Escape));
            std::array<bool, 101> polled{};
            polled[sf::Keyboard::Escape] = s.polledDown;
            std::array<bool, 101> down = sampledKeys(polled);
            EXPECT_EQ(down[sf::Keyboard::Escape], s.expectDown) << "sampling " << ++n;
            // Other keys are untouched.
            EXPECT_FALSE(down[sf::Keyboard::A]);
        }
    }
}

TEST(PressLatch, ButtonsFollowTheSameRule) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        settle();
        int n = 0;
        for (const Sampling& s : c.samplings) {
            for (int i = 0; i < s.presses; ++i) notePress(buttonPress(sf::Mouse::Right));
            std::array<bool, 2> down = sampledButtons({false, s.polledDown});
            EXPECT_EQ(down[1], s.expectDown) << "sampling " << ++n;
            EXPECT_FALSE(down[0]);
        }
    }
}

TEST(PressLatch, DroppedPressesAndReservedKeysAreNotReported) {
    settle();
    // Pressed while the game read no input (no focus, the inspector shown): not the game's.
    notePress(keyPress(sf::Keyboard::W));
    notePress(buttonPress(sf::Mouse::Left));
    orv::devices::dropPresses();
    EXPECT_FALSE(sampledKeys({})[sf::Keyboard::W]);
    EXPECT_FALSE(sampledButtons({})[0]);
    // A key the tools keep is never the game's, held or tapped.
    orv::devices::reserveKey(sf::Keyboard::F1);
    std::array<bool, 101> held{};
    held[sf::Keyboard::F1] = true;
    notePress(keyPress(sf::Keyboard::F1));
    EXPECT_FALSE(sampledKeys(held)[sf::Keyboard::F1]);
    notePress(keyPress(sf::Keyboard::F1));
    EXPECT_FALSE(sampledKeys({})[sf::Keyboard::F1]);
}
