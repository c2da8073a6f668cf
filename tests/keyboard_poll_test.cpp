// The one-query keyboard poll agrees with SFML's per-key poll for keys pressed through XTEST.
#include <gtest/gtest.h>

#include <SFML/Window/Keyboard.hpp>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "input/KeyboardPoll.h"

namespace {

// Polls until the key reads `down`, for at most ten seconds; returns the last poll.
auto waitForKey(sf::Keyboard::Key key, bool down) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto state = orv::pollKeyboard();
    while (state[key] != down && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = orv::pollKeyboard();
    }
    return state;
}

TEST(KeyboardPoll, AgreesWithSfmlForHeldKeys) {
    struct Case {
        const char* xdotoolName;
        sf::Keyboard::Key key;
    } cases[] = {{"w", sf::Keyboard::W}, {"space", sf::Keyboard::Space}, {"Shift_L", sf::Keyboard::LShift},
                 {"KP_0", sf::Keyboard::Numpad0}};
    for (Case c : cases) {
        // A held key needs its xdotool connected (XTEST may release a client's keys when it
        // disconnects): one xdotool presses and waits, another releases. Both changes are waited
        // for (the machine may be slow to start xdotool), never assumed after a fixed delay.
        std::string name = c.xdotoolName;
        FILE* started = popen(("xdotool keydown " + name + " sleep 60 keyup " + name + " >/dev/null 2>&1 & echo $!").c_str(), "r");
        ASSERT_NE(started, nullptr);
        int holder = 0;
        ASSERT_EQ(std::fscanf(started, "%d", &holder), 1);
        pclose(started);
        auto down = waitForKey(c.key, true);
        EXPECT_TRUE(down[c.key]) << c.xdotoolName;
        EXPECT_EQ(down[c.key], sf::Keyboard::isKeyPressed(c.key)) << c.xdotoolName;
        int others = 0;
        for (int k = 0; k < 101; ++k) others += down[k] && k != c.key;
        EXPECT_EQ(others, 0) << c.xdotoolName;
        ASSERT_EQ(std::system(("xdotool keyup " + name).c_str()), 0);
        kill(holder, SIGTERM);
        EXPECT_FALSE(waitForKey(c.key, false)[c.key]) << c.xdotoolName;
    }
}

}  // namespace
