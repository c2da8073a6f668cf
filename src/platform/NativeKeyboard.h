#pragma once
// The keyboard, the mouse buttons, the pointer and the window's place, read the system's own way
// where that saves time over SFML's calls.
//
// On X, SFML asks the server once per key (101 round trips per reading) and once per mouse
// button; one keymap query and one pointer query answer the same on a connection of the engine's
// own. On Windows SFML reads the system's state at once (GetAsyncKeyState, GetCursorPos): there
// every function here answers "nothing", and the callers ask SFML.
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/WindowHandle.hpp>
#include <array>
#include <optional>
#include <utility>

#include "platform/FocusPointerQuery.h"

namespace orv::platform {

// Entry k: whether SFML key code k (0..100) is down.
using KeyStates = std::array<bool, 101>;
// Entry 0: the left mouse button, entry 1: the right one.
using ButtonStates = std::array<bool, 2>;

// All keys in one question, or nothing.
std::optional<KeyStates> readKeys();
// The keys and buttons from the focus question's answer (`offered`: key bits and the pointer's
// button mask, see FocusPointerQuery.h), or asked now in one round trip; nothing where the keys
// are not read this way or the question failed.
std::optional<std::pair<KeyStates, ButtonStates>> readKeysAndButtons(
    const std::optional<std::pair<KeyBits, unsigned>>& offered);
// Both mouse buttons in one question, or nothing.
std::optional<ButtonStates> readMouseButtons();
// The place of the window's top-level ancestor on the desktop; (0, 0) when the question fails (the
// window or the display is gone); nothing where SFML's getPosition answers.
std::optional<sf::Vector2i> queryWindowPlace(sf::WindowHandle window);
// One pointer query on the window: the pointer's desktop position, and where the window's
// drawable area starts on the desktop. False where it cannot be asked so.
bool queryPointer(sf::WindowHandle window, sf::Vector2i& desktop, sf::Vector2i& windowOrigin);

}  // namespace orv::platform
