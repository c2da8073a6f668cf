#include "XWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace orv::test {

namespace {

struct Display_ {
    Display* d = XOpenDisplay(nullptr);
    ~Display_() {
        if (d != nullptr) XCloseDisplay(d);
    }
};

// Windows of other programs on the same display (other tests running beside this one) may vanish
// between listing and asking for their names; such a window is simply no match, instead of
// Xlib's default handler ending the test process over a BadWindow error.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

Window search(Display* d, Window w, const std::string& prefix) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        bool match = std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = search(d, children[i], prefix);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

unsigned long findWindow(const std::string& namePrefix, double timeoutSeconds) {
    Display_ x;
    if (x.d == nullptr) return 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    auto previous = XSetErrorHandler(ignoreXError);
    Window found = 0;
    while (found == 0 && std::chrono::steady_clock::now() < until) {
        found = search(x.d, DefaultRootWindow(x.d), namePrefix);
        if (found == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XSync(x.d, False);  // errors of this search arrive while its handler is still set
    XSetErrorHandler(previous);
    return found;
}

bool requestClose(unsigned long window) {
    Display_ x;
    if (x.d == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    bool ok = XSendEvent(x.d, window, False, NoEventMask, &event) != 0;
    XFlush(x.d);
    return ok;
}

bool resizeWindow(unsigned long window, unsigned width, unsigned height) {
    Display_ x;
    if (x.d == nullptr) return false;
    XResizeWindow(x.d, window, width, height);
    XFlush(x.d);
    return true;
}

}  // namespace orv::test
