#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace autopilot {

XInput::XInput() : _display(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
    if (_display != nullptr) XCloseDisplay(_display);
}

void XInput::focus(unsigned long window) {
    if (_display == nullptr) return;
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
