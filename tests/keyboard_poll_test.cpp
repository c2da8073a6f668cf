// The one-query keyboard poll agrees with SFML's per-key poll for keys pressed through XTEST.
#include <gtest/gtest.h>

#include <SFML/Window/Keyboard.hpp>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "KeyboardPoll.h"

namespace {

TEST(KeyboardPoll, AgreesWithSfmlForHeldKeys) {
    struct Case {
        const char* xdotoolName;
        sf::Keyboard::Key key;
    } cases[] = {{"w", sf::Keyboard::W}, {"space", sf::Keyboard::Space}, {"Shift_L", sf::Keyboard::LShift},
                 {"KP_0", sf::Keyboard::Numpad0}};
    for (Case c : cases) {
        // XTEST releases a client's keys when it disconnects: keep xdotool connected while held.
        std::string name = c.xdotoolName;
        ASSERT_EQ(std::system(("xdotool keydown " + name + " sleep 0.4 keyup " + name + " &").c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto down = orv::pollKeyboard();
        EXPECT_TRUE(down[c.key]) << c.xdotoolName;
        EXPECT_EQ(down[c.key], sf::Keyboard::isKeyPressed(c.key)) << c.xdotoolName;
        int others = 0;
        for (int k = 0; k < 101; ++k) others += down[k] && k != c.key;
        EXPECT_EQ(others, 0) << c.xdotoolName;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(orv::pollKeyboard()[c.key]) << c.xdotoolName;
    }
}

}  // namespace
