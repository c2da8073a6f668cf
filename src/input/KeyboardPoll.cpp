/*
 * Samples the keyboard and two mouse buttons through the platform layer's combined reads, and asks
 * SFML key by key or button by button when those return nothing. An answer offered beforehand
 * waits in a single file-wide slot for the next combined sampling. The window and pointer queries
 * are passed straight on, with no fallback here.
 */
#include "input/KeyboardPoll.h"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include "platform/NativeKeyboard.h"

namespace orv {

namespace {

std::array<bool, 101> pollOneByOne() {
    std::array<bool, 101> down{};
    for (int k = 0; k < 101; ++k) down[k] = sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(k));
    return down;
}

// What the frame's focus question found, until a reading takes it.
std::optional<std::pair<KeyBits, unsigned>> offered;

}  // namespace

std::array<bool, 101> pollKeyboard() {
    if (std::optional<platform::KeyStates> keys = platform::readKeys()) return *keys;
    return pollOneByOne();
}

void offerKeysAndButtons(const std::optional<std::pair<KeyBits, unsigned>>& answer) { offered = answer; }

KeysAndButtons pollKeysAndButtons() {
    std::optional<std::pair<KeyBits, unsigned>> answer;
    // Swapping empties the slot, so an offer serves one sampling at most, and is gone even if the
    // platform read below returns nothing.
    answer.swap(offered);
    if (auto read = platform::readKeysAndButtons(answer)) return {read->first, read->second};
    return {pollKeyboard(), pollMouseButtons()};
}

std::array<bool, 2> pollMouseButtons() {
    if (std::optional<platform::ButtonStates> buttons = platform::readMouseButtons()) return *buttons;
    return {sf::Mouse::isButtonPressed(sf::Mouse::Left), sf::Mouse::isButtonPressed(sf::Mouse::Right)};
}

std::optional<sf::Vector2i> queryWindowPlace(sf::WindowHandle window) { return platform::queryWindowPlace(window); }

bool pollPointer(sf::WindowHandle window, sf::Vector2i& desktop, sf::Vector2i& windowOrigin) {
    return platform::queryPointer(window, desktop, windowOrigin);
}

}  // namespace orv
