#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace autopilot {

namespace {

// A request about a window that is not (yet, or no longer) what it asks for fails with an X error;
// Xlib's default handler would end the autopilot. Such a request is simply left undone.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XInput::XInput() : _display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreError); }

XInput::~XInput() {
    if (_display != nullptr) XCloseDisplay(_display);
}

void XInput::focus(unsigned long window) {
    if (_display == nullptr) return;
    // The window can be found by its name before it is shown; only a shown window takes the focus.
    for (int attempt = 0; attempt < 200; ++attempt) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(_display, window, &attributes) != 0 && attributes.map_state == IsViewable) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XSetInputFocus(_display, window, RevertToParent, CurrentTime);
    XSync(_display, False);
}

void XInput::key(const std::string& name, bool down) {
    if (_display == nullptr) return;
    KeySym symbol = XStringToKeysym(name.c_str());
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(_display, symbol);
    if (code == 0) return;
    XTestFakeKeyEvent(_display, code, down ? True : False, CurrentTime);
    XFlush(_display);
}

void XInput::move(int dx, int dy) {
    if (_display == nullptr) return;
    XTestFakeRelativeMotionEvent(_display, dx, dy, CurrentTime);
    XFlush(_display);
}

void XInput::button(unsigned number, bool down) {
    if (_display == nullptr) return;
    XTestFakeButtonEvent(_display, number, down ? True : False, CurrentTime);
    XFlush(_display);
}

}  // namespace autopilot
