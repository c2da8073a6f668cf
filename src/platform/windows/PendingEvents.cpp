#include "platform/PendingEvents.h"

namespace orv::platform {

// Looking into the thread's message queue (PeekMessage) also delivers the messages other threads
// send to the window, which SFML would then hold in its own queue unasked: SFML is always asked.
bool windowEventsMayWait() { return true; }

}  // namespace orv::platform
