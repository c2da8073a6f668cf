#include "platform/DisplayConnection.h"

namespace orv::platform {

// Nothing on Windows can take the window or the desktop away from under the program (see the
// header): there is nothing to watch.
void installDisplayErrorHandlers() {}
void watchWindowLoss(sf::WindowHandle) {}
void watchDisplayConnection(void*) {}
bool windowLost() { return false; }
bool displayConnectionLost() { return false; }

}  // namespace orv::platform
