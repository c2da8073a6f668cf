#pragma once
// The keyboard focus and the pointer, asked of the display server in one round trip.
//
// Each frame asks whether the window has the focus and, soon after, where the pointer is. Xlib
// waits for each reply before it can send the next request, so the two questions cost two round
// trips to the server; XCB can send both and then wait once. The questions go over an XCB
// connection of the engine's own (the window's connection is SFML's, and Xlib's connections here
// are not XCB ones we can reach). Both answers are server-wide state, so the connection asking
// them does not matter.
#include <SFML/System/Vector2.hpp>
#include <cstdint>

namespace orv {

struct FocusAndPointer {
    // The input focus is the window itself (what SFML's hasFocus() compares).
    bool focused = false;
    // Whether the pointer answer below is usable: false when the pointer is on another screen
    // or the window could not be asked about (destroyed).
    bool pointerRead = false;
    // The pointer's desktop position, and where the window's drawable area starts on the desktop
    // (the pointer's desktop position less its position in the window).
    sf::Vector2i desktop;
    sf::Vector2i windowOrigin;
};

// Asks both about the window (its system handle). False without an X display of our own or once
// that connection has failed (the display is gone): then nothing was answered, and the caller asks
// the way it would without this connection.
bool queryFocusAndPointer(std::uintptr_t window, FocusAndPointer& answer);

}  // namespace orv
