#include "WindowPlacement.h"

#include <SFML/Window/Window.hpp>
#include <algorithm>

namespace orv {

namespace {

// One direction: centred on the area where the window fits in it, else from the area's start;
// then the far edge is kept on the screen, and the near edge, which wins for a window larger than
// the screen.
int placeAlong(int size, int areaStart, int areaLength, int screenLength) {
    int at = size <= areaLength ? areaStart + (areaLength - size) / 2 : areaStart;
    at = std::min(at, screenLength - size);
    return std::max(at, 0);
}

}  // namespace

sf::Vector2i windowPlace(sf::Vector2u size, const ScreenArea& screen, const std::optional<ScreenArea>& monitor) {
    const ScreenArea& area = monitor ? *monitor : screen;
    return sf::Vector2i(placeAlong(static_cast<int>(size.x), area.x, area.width, screen.width),
                        placeAlong(static_cast<int>(size.y), area.y, area.height, screen.height));
}

void placeWindow(sf::Window& window) {
    ScreenLayout layout = platform::queryScreenLayout();
    if (layout.screen.width <= 0 || layout.screen.height <= 0) return;
    // SFML shows the window as it creates it, so it is moved from SFML's place at once. Asking for
    // the position afterwards is a round trip on X: the move is done before start-up goes on.
    // (On Windows the place is that of the window's frame, a few pixels beside its drawable area.)
    window.setPosition(windowPlace(window.getSize(), layout.screen, layout.monitor));
    window.getPosition();
}

}  // namespace orv
