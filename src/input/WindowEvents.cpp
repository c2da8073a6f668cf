#include "input/WindowEvents.h"

#include <SFML/Window/Window.hpp>

#if defined(__linux__) && __has_include(<X11/Xlib.h>) && __has_include(<GL/glx.h>)
#define ORV_X11_EVENTS 1
#include <X11/Xlib.h>
#include <GL/glx.h>
#endif

namespace orv {

namespace {

// Whether SFML's own queue is empty: true after a question that got no event. Not at start,
// since SFML already reads events while it opens the window.
bool sfmlQueueEmpty = false;

// Whether the window's display connection may hold events: flushes what was asked of the server
// and reads what it sent, without waiting (as SFML's own reading does). True when it cannot tell.
bool displayMayHaveEvents() {
#ifdef ORV_X11_EVENTS
    // SFML opens one connection for its windows and their GL contexts; the current context's is it.
    if (Display* display = glXGetCurrentDisplay()) return XEventsQueued(display, QueuedAfterFlush) > 0;
#endif
    return true;
}

}  // namespace

bool pollWindowEvent(sf::Window& window, sf::Event& event) {
    if (sfmlQueueEmpty && !displayMayHaveEvents()) return false;
    sfmlQueueEmpty = !window.pollEvent(event);
    return !sfmlQueueEmpty;
}

}  // namespace orv
