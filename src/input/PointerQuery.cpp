/*
 * Answers focus, pointer position and window place with few round trips to the window system.
 * windowFocusWithInput leaves the pointer's answer in `pending`; the next PointerReading of that
 * window consumes it, or asks for itself when there is none. windowPlace then chooses between the
 * origin that came with the pointer and the separate question in windowPlaceOf. `agreement`
 * outlives the single readings, so the result of one comparison serves the following frames.
 */
#include "input/PointerQuery.h"

#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/Window.hpp>
#include <optional>
#include <utility>

#include "EndRequests.h"
#include "platform/FocusPointerQuery.h"
#include "input/KeyboardPoll.h"

namespace orv::devices {

namespace {

// Whether the window system agreed at the last check, and how many readings may trust that.
struct Agreement {
    bool agrees = false;
    // Starts at 0, so the first queried reading has to compare before its origin is used.
    int trustedReadings = 0;
};
Agreement agreement;

// The pointer as the last focus question found it, until a reading of that window takes it.
struct PendingPointer {
    sf::WindowHandle window{};
    sf::Vector2i desktop, origin;
};
std::optional<PendingPointer> pending;

}  // namespace

bool windowFocusWithInput(const sf::Window& window) {
    // Cleared before asking, so that a failed query leaves no earlier answer for the next reading
    // to take.
    pending.reset();
    offerKeysAndButtons(std::nullopt);
    const sf::WindowHandle handle = window.getSystemHandle();
    FocusAndPointer answer;
    if (!queryFocusAndPointer(handle, answer)) return window.hasFocus();
    if (answer.pointerRead) pending = PendingPointer{handle, answer.desktop, answer.windowOrigin};
    if (answer.inputRead) offerKeysAndButtons(std::make_pair(answer.keys, answer.buttons));
    return answer.focused;
}

sf::Vector2i windowPlaceOf(const sf::Window& window) {
    if (EndRequests::displayLost()) return sf::Vector2i();
    if (std::optional<sf::Vector2i> place = queryWindowPlace(window.getSystemHandle()))
        return *place;
    return window.getPosition();
}

PointerReading::PointerReading(const sf::Window& window) {
    const sf::WindowHandle handle = window.getSystemHandle();
    if (pending && pending->window == handle) {
        _desktop = pending->desktop;
        _origin = pending->origin;
        _queried = true;
        pending.reset();
        return;
    }
    _queried = pollPointer(handle, _desktop, _origin);
    // `_origin` stays unset here; `_queried` being false keeps windowPlace from returning it or
    // changing `agreement`.
    if (!_queried) _desktop = sf::Mouse::getPosition();
}

sf::Vector2i PointerReading::windowPlace(const sf::Window& window) const {
    if (_queried && agreement.agrees && agreement.trustedReadings > 0) {
        --agreement.trustedReadings;
        return _origin;
    }
    const sf::Vector2i place = windowPlaceOf(window);
    if (_queried) {
        agreement.agrees = place == _origin;
        // After a match the next 120 queried calls return `_origin` and the 121st compares again;
        // after a mismatch the count is ignored and each call compares.
        agreement.trustedReadings = kRecheckEvery;
    }
    return place;
}

}  // namespace orv::devices
