// The mouse sampling's one pointer query on the window answers both of its questions, the
// pointer's desktop position and the window's position, as SFML's separate queries answer them,
// wherever the window and the pointer are (no window manager frames the window here), also over
// more readings than the agreement with SFML is trusted for without a new check. The frame's
// focus question, which brings the pointer along in the same round trip, answers as SFML's
// hasFocus() wherever the focus is.
#include <gtest/gtest.h>

#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/Window.hpp>
#include <cstdlib>
#include <string>

#include "PrivateDisplay.h"
#include "input/PointerQuery.h"

using orv::devices::PointerReading;
using orv::test::PrivateDisplay;
using orv::test::capture;

namespace {

// One server for the whole process: SFML and the engine keep the connections they opened to the
// first display they were given. Static: the server must outlive SFML's own clean-up at exit,
// which still talks to it.
PrivateDisplay& testDisplay() {
    static PrivateDisplay display;
    if (display.ok()) setenv("DISPLAY", display.name().c_str(), 1);
    return display;
}

}  // namespace

TEST(PointerQuery, OneQueryAnswersAsSfmlDoes) {
    ASSERT_TRUE(testDisplay().ok());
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

TEST(PointerQuery, TheFocusQuestionAnswersAsSfmlDoesAndBringsThePointer) {
    PrivateDisplay& display = testDisplay();
    ASSERT_TRUE(display.ok());
    sf::Window window(sf::VideoMode(200, 150), "focus query");
    sf::Window other(sf::VideoMode(120, 100), "another window");
    window.setPosition({100, 100});
    other.setPosition({700, 700});
    const std::string env = "DISPLAY=" + display.name() + " ";
    const std::string root = capture(env + "xdotool search --maxdepth 0 --name '' | head -1");
    ASSERT_FALSE(root.empty());
    const std::string ids[] = {std::to_string(window.getSystemHandle()), root, std::to_string(other.getSystemHandle()),
                               std::to_string(window.getSystemHandle())};
    const sf::Vector2i pointers[] = {{150, 130}, {20, 900}, {710, 720}, {299, 249}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(std::system((env + "timeout 5 xdotool windowfocus --sync " + ids[i]).c_str()), 0) << ids[i];
        sf::Mouse::setPosition(pointers[i]);
        // SFML's answers are the reference; reading them also makes sure the server has moved the pointer.
        const bool focused = window.hasFocus();
        const sf::Vector2i pointer = sf::Mouse::getPosition(), place = window.getPosition();
        EXPECT_EQ(focused, i == 0 || i == 3) << "focus on " << ids[i];
        EXPECT_EQ(orv::devices::windowFocusWithInput(window), focused) << "focus on " << ids[i];
        orv::devices::PointerReading reading(window);
        EXPECT_EQ(reading.desktop(), pointer) << "focus on " << ids[i];
        EXPECT_EQ(reading.windowPlace(window), place) << "focus on " << ids[i];
    }
}
