#pragma once
// Talking to windows through the X server, as a window manager or a user would.
#include <string>

namespace orv::test {

// The id of the first top-level window whose name starts with `namePrefix`, waiting up to
// timeoutSeconds for it to appear; 0 if none.
unsigned long findWindow(const std::string& namePrefix, double timeoutSeconds = 10.0);
// Sends the window manager's close request (WM_DELETE_WINDOW) to a window.
bool requestClose(unsigned long window);
// Asks the X server to resize a window.
bool resizeWindow(unsigned long window, unsigned width, unsigned height);

}  // namespace orv::test
