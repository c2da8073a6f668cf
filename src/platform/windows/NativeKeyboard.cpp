#include "platform/NativeKeyboard.h"

namespace orv::platform {

// SFML's calls cost no round trip on Windows (see the header): the callers ask SFML.
std::optional<KeyStates> readKeys() { return std::nullopt; }

std::optional<std::pair<KeyStates, ButtonStates>> readKeysAndButtons(
    const std::optional<std::pair<KeyBits, unsigned>>&) {
    return std::nullopt;
}

std::optional<ButtonStates> readMouseButtons() { return std::nullopt; }

std::optional<sf::Vector2i> queryWindowPlace(sf::WindowHandle) { return std::nullopt; }

bool queryPointer(sf::WindowHandle, sf::Vector2i&, sf::Vector2i&) { return false; }

}  // namespace orv::platform
