#pragma once
// Where the game's window opens: centred on the primary monitor, and wholly on the screen where
// it fits. SFML 2.5 centres a new window by the screen's width in both directions, which on a
// 1920 x 1080 screen puts the bottom of a 960 x 540 window 150 pixels below the screen's edge.
#include <SFML/System/Vector2.hpp>
#include <optional>

#include "platform/ScreenLayout.h"

namespace sf {
class Window;
}

namespace orv {

// The top left corner for a window of `size` on a screen of `screen` (whose corner is 0, 0):
// centred on `monitor`, or on the whole screen without one. In a direction in which the window is
// larger than that area it starts at the area's top or left edge. Either way it is then moved
// back onto the screen as far as it fits; a window larger than the screen starts at its top left.
sf::Vector2i windowPlace(sf::Vector2u size, const ScreenArea& screen, const std::optional<ScreenArea>& monitor);

// Moves a window that has just been created to its place (windowPlace for its size on the
// primary monitor), and waits until the X server has moved it.
void placeWindow(sf::Window& window);

}  // namespace orv
