#include "input/WindowEvents.h"

#include <SFML/Window/Window.hpp>

#include "platform/PendingEvents.h"

namespace orv {

namespace {

// Whether SFML's own queue is empty: true after a question that got no event. Not at start,
// since SFML already reads events while it opens the window.
bool sfmlQueueEmpty = false;

}  // namespace

bool pollWindowEvent(sf::Window& window, sf::Event& event) {
    if (sfmlQueueEmpty && !platform::windowEventsMayWait()) return false;
    sfmlQueueEmpty = !window.pollEvent(event);
    return !sfmlQueueEmpty;
}

}  // namespace orv
