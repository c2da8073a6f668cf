#include "platform/PendingEvents.h"

#if __has_include(<X11/Xlib.h>) && __has_include(<GL/glx.h>)
#define ORV_X11_EVENTS 1
#include <X11/Xlib.h>
#include <GL/glx.h>
#endif

namespace orv::platform {

bool windowEventsMayWait() {
#ifdef ORV_X11_EVENTS
    // SFML opens one connection for its windows and their GL contexts; the current context's is it.
    if (Display* display = glXGetCurrentDisplay()) return XEventsQueued(display, QueuedAfterFlush) > 0;
#endif
    return true;
}

}  // namespace orv::platform
