// The mouse sampling's one pointer query on the window answers both of its questions, the
// pointer's desktop position and the window's position, as SFML's separate queries answer them,
// wherever the window and the pointer are (no window manager frames the window here), also over
// more readings than the agreement with SFML is trusted for without a new check.
#include <gtest/gtest.h>

#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/Window.hpp>
#include <cstdlib>

#include "PrivateDisplay.h"
#include "input/PointerQuery.h"

using orv::devices::PointerReading;
using orv::test::PrivateDisplay;

TEST(PointerQuery, OneQueryAnswersAsSfmlDoes) {
    // Static: the server must outlive SFML's own clean-up at exit, which still talks to it.
    static PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    setenv("DISPLAY", display.name().c_str(), 1);
    sf::Window window(sf::VideoMode(200, 150), "pointer query");
    struct Case {
        sf::Vector2i place, pointer;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}},         // pointer inside, window at the corner
        {{300, 200}, {350, 260}},   // inside, window moved
        {{300, 200}, {5, 5}},       // pointer outside the window
        {{-50, 40}, {0, 100}},      // window partly off the screen
        {{900, 1000}, {1279, 1279}} // pointer at the screen's far corner
    };
    for (const Case& c : cases) {
        window.setPosition(c.place);
        sf::Mouse::setPosition(c.pointer);
        // SFML's answers are the reference; reading them also makes sure the server has moved both.
        const sf::Vector2i place = window.getPosition(), pointer = sf::Mouse::getPosition();
        ASSERT_EQ(place, c.place);
        ASSERT_EQ(pointer, c.pointer);
        for (int i = 0; i < PointerReading::kRecheckEvery + 2; ++i) {
            PointerReading reading(window);
            ASSERT_EQ(reading.desktop(), pointer) << "reading " << i;
            ASSERT_EQ(reading.windowPlace(window), place) << "reading " << i;
        }
    }
}
