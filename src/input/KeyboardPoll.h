#pragma once
// The state of all keyboard keys, and of both mouse buttons, each read at once.
//
// Polling 101 keys one by one through sf::Keyboard::isKeyPressed costs one X server round trip
// per key (about 7 ms per fixed step on a loaded machine, more than the whole step budget), so on
// X11 the keyboard is read with a single keymap query per sampling (see platform/NativeKeyboard.h).
// Elsewhere, or without an X display, it falls back to SFML's per-key poll. The same goes for the two mouse buttons: SFML asks
// the pointer's state once per button, one pointer query answers for both.
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/WindowHandle.hpp>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/FocusPointerQuery.h"

namespace orv {

// Entry k: whether SFML key code k (0..100) is down right now.
std::array<bool, 101> pollKeyboard();

struct KeysAndButtons {
    std::array<bool, 101> keys;   // as pollKeyboard
    std::array<bool, 2> buttons;  // as pollMouseButtons
};
// Both at once: one round trip on X11 where the engine's XCB connection can ask both questions
// (see platform/FocusPointerQuery.h), and none when the frame's focus question already brought them.
KeysAndButtons pollKeysAndButtons();
// The keys and buttons as the frame's focus question found them (key bits and the pointer's
// button mask, as FocusPointerQuery.h gives them): the next pollKeysAndButtons answers with them
// instead of asking. Without a value, forgets what was offered before.
void offerKeysAndButtons(const std::optional<std::pair<KeyBits, unsigned>>& answer);
// Entry 0: whether the left button is down right now; entry 1: the right button.
std::array<bool, 2> pollMouseButtons();
// Where the window (by its system handle) is on the desktop: the place of its top-level ancestor,
// as SFML reports it; (0, 0) when the question fails (the window or the display is gone), and
// nothing without an X display. SFML's own query walks the window tree until it meets the root,
// and never returns once the window or the connection is gone.
std::optional<sf::Vector2i> queryWindowPlace(sf::WindowHandle window);
// One pointer query on the window (its system handle): the pointer's desktop position, and where
// the window's drawable area starts on the desktop (the pointer's desktop position less its
// position in the window). False without an X display or with the pointer on another screen.
bool pollPointer(sf::WindowHandle window, sf::Vector2i& desktop, sf::Vector2i& windowOrigin);

}  // namespace orv
