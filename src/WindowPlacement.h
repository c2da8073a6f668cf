#pragma once
// Where the game's window opens: centred on the primary monitor, and wholly on the screen where
// it fits. SFML 2.5 centres a new window by the screen's width in both directions, which on a
// 1920 x 1080 screen puts the bottom of a 960 x 540 window 150 pixels below the screen's edge.
#include <SFML/System/Vector2.hpp>
#include <optional>

namespace sf {
class Window;
}

namespace orv {

// A rectangle of the X screen, in the root window's pixels.
struct ScreenArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// The top left corner for a window of `size` on a screen of `screen` (whose corner is 0, 0):
// centred on `monitor`, or on the whole screen without one. In a direction in which the window is
// larger than that area it starts at the area's top or left edge. Either way it is then moved
// back onto the screen as far as it fits; a window larger than the screen starts at its top left.
sf::Vector2i windowPlace(sf::Vector2u size, const ScreenArea& screen, const std::optional<ScreenArea>& monitor);

// The X screen and the monitor a new window belongs on.
struct ScreenLayout {
    ScreenArea screen;                 // the whole screen; empty without a display
    std::optional<ScreenArea> monitor;
};

// Asks the X server (a connection of its own, closed again). The monitor is the one XRandR marks
// primary, or else the first it lists (the primary one comes first; a server that marks none,
// such as Xvfb, has its whole screen as its one monitor). No monitor without XRandR 1.5, in the
// server or in the build.
ScreenLayout queryScreenLayout();

// Moves a window that has just been created to its place (windowPlace for its size on the
// primary monitor), and waits until the X server has moved it.
void placeWindow(sf::Window& window);

}  // namespace orv
