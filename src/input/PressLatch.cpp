#include "input/PressLatch.h"

namespace orv::devices {

namespace {

// Presses since the last sampling, and what the last sampling reported as down.
std::array<bool, 101> pressedKeys{};
std::array<bool, 101> reportedKeys{};
std::array<bool, 101> reservedKeys{};
std::array<bool, 2> pressedButtons{};
std::array<bool, 2> reportedButtons{};

template <size_t N>
std::array<bool, N> sample(const std::array<bool, N>& polled, std::array<bool, N>& pressed, std::array<bool, N>& reported) {
    std::array<bool, N> down{};
    for (size_t i = 0; i < N; ++i) {
        // A press of something that was already down at the last sampling is an auto-repeat or a
        // release and press again in between: polling tells the rest, as for any held key.
        down[i] = polled[i] || (pressed[i] && !reported[i]);
        pressed[i] = false;
    }
    reported = down;
    return down;
}

}  // namespace

void notePress(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed) {
        int code = event.key.code;
        if (code >= 0 && code < 101) pressedKeys[static_cast<size_t>(code)] = true;
    } else if (event.type == sf::Event::MouseButtonPressed) {
        if (event.mouseButton.button == sf::Mouse::Left) pressedButtons[0] = true;
        if (event.mouseButton.button == sf::Mouse::Right) pressedButtons[1] = true;
    }
}

std::array<bool, 101> sampledKeys(const std::array<bool, 101>& polled) {
    std::array<bool, 101> down = sample(polled, pressedKeys, reportedKeys);
    for (size_t k = 0; k < down.size(); ++k)
        if (reservedKeys[k]) down[k] = reportedKeys[k] = false;
    return down;
}

std::array<bool, 2> sampledButtons(const std::array<bool, 2>& polled) {
    return sample(polled, pressedButtons, reportedButtons);
}

void dropPresses() {
    pressedKeys = {};
    pressedButtons = {};
}

void reserveKey(int code) {
    if (code >= 0 && code < 101) reservedKeys[static_cast<size_t>(code)] = true;
}

}  // namespace orv::devices
