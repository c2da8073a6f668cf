#include "input/PressLatch.h"

namespace orv::devices {

namespace {

// The presses of one device (101 keys or 2 buttons) and what its samplings reported.
template <size_t N>
struct Latch {
    // Pressed since the press was last taken.
    std::array<bool, N> pressed{};
    // Down at the last sampling, and whether polling found it down there.
    std::array<bool, N> reported{};
    std::array<bool, N> polledLast{};
    // Held by a press taken in the current frame.
    std::array<bool, N> held{};
    // The next sampling is the first of a frame.
    bool firstOfFrame = true;

    std::array<bool, N> sample(const std::array<bool, N>& polled) {
        std::array<bool, N> down{};
        const bool first = firstOfFrame;
        firstOfFrame = false;
        for (size_t i = 0; i < N; ++i) {
            bool releaseNow = false;
            if (first) {
                // The frame that held a press is over. A key that only the press kept down and
                // that was pressed again meanwhile is a second tap: it goes up at this sampling
                // and the new press is taken at the next one, so the game sees both.
                releaseNow = held[i] && !polledLast[i] && pressed[i];
                held[i] = false;
            }
            if (!releaseNow && pressed[i]) {
                if (!reported[i]) {
                    // Up at the last sampling: latched, down from now to the end of the frame.
                    held[i] = true;
                    pressed[i] = false;
                } else if (polledLast[i]) {
                    // Polling found it down at the last sampling: an auto-repeat, or a release and
                    // press again in between; polling tells the rest, as for any held key.
                    pressed[i] = false;
                }
                // Otherwise it is down only by a press held for this frame: the new press waits
                // for the next frame's first sampling (above).
            }
            down[i] = !releaseNow && (polled[i] || held[i]);
        }
        reported = down;
        polledLast = polled;
        return down;
    }
};

Latch<101> keys;
Latch<2> buttons;
std::array<bool, 101> reservedKeys{};

}  // namespace

void notePress(const sf::Event& event) {
    if (event.type == sf::Event::KeyPressed) {
        int code = event.key.code;
        if (code >= 0 && code < 101 && !reservedKeys[static_cast<size_t>(code)]) keys.pressed[static_cast<size_t>(code)] = true;
    } else if (event.type == sf::Event::MouseButtonPressed) {
        if (event.mouseButton.button == sf::Mouse::Left) buttons.pressed[0] = true;
        if (event.mouseButton.button == sf::Mouse::Right) buttons.pressed[1] = true;
    }
}

void frameBegins() {
    keys.firstOfFrame = true;
    buttons.firstOfFrame = true;
}

std::array<bool, 101> sampledKeys(const std::array<bool, 101>& polled) {
    std::array<bool, 101> masked = polled;
    for (size_t k = 0; k < masked.size(); ++k)
        if (reservedKeys[k]) masked[k] = false;
    return keys.sample(masked);
}

std::array<bool, 2> sampledButtons(const std::array<bool, 2>& polled) { return buttons.sample(polled); }

void dropPresses() {
    keys.pressed = {};
    buttons.pressed = {};
}

void reserveKey(int code) {
    if (code < 0 || code >= 101) return;
    const auto k = static_cast<size_t>(code);
    reservedKeys[k] = true;
    keys.pressed[k] = keys.held[k] = false;
}

}  // namespace orv::devices
