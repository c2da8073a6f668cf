#pragma once
// Questions to the display server asked together, in one round trip each.
//
// On Windows these are no round trips (SFML's own calls read the system's state at once), so
// there the queries answer false and the callers ask SFML.
//
// Xlib waits for each reply before it can send the next request, so every question is a round
// trip to the server; XCB can send several and then wait once. A frame asks whether the window
// has the keyboard focus and, soon after, reads the pointer and (in each fixed step) the keys and
// the mouse buttons. These questions go over an XCB connection of the engine's own (the window's
// connection is SFML's, and Xlib's connections here are not XCB ones we can reach). All of them
// are about server-wide state, so the connection asking them does not matter.
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/WindowHandle.hpp>
#include <array>
#include <cstdint>

namespace orv {

// The keyboard's state as the server reports it: bit (code % 8) of byte (code / 8) is set while
// the key of that key code is down.
using KeyBits = std::array<std::uint8_t, 32>;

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
    // Whether the keys and buttons below are usable.
    bool inputRead = false;
    KeyBits keys{};
    // The pointer's button and modifier mask (X's Button1Mask ... ).
    unsigned buttons = 0;
};

// Asks about the window (its system handle): the focus, the pointer, the keys and the buttons.
// False without an X display of our own or once that connection has failed (the display is gone):
// then nothing was answered, and the caller asks the way it would without this connection.
bool queryFocusAndPointer(sf::WindowHandle window, FocusAndPointer& answer);

// The keys and the pointer's button mask, in one round trip. False as above.
bool queryKeysAndButtons(KeyBits& keys, unsigned& buttons);

}  // namespace orv
