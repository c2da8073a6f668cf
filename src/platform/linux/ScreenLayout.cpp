/*
 * Measures the X11 screen and, where XRandR is built in, one monitor on it. Without the X11
 * header, or when no display opens, the layout goes back as constructed.
 */
#include "platform/ScreenLayout.h"

#if __has_include(<X11/Xlib.h>)
#define ORV_X11_PLACEMENT 1
#include <X11/Xlib.h>
#if defined(ORV_HAVE_XRANDR)
#include <X11/extensions/Xrandr.h>
#endif
#endif

namespace orv::platform {

namespace {

#if defined(ORV_X11_PLACEMENT) && defined(ORV_HAVE_XRANDR)

std::optional<ScreenArea> monitorOf(Display* display, Window root) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5 on the server, so 1.4 is refused and 1.5 or 2.0 passes.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1)
        return std::nullopt;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (monitors == nullptr) return std::nullopt;
    std::optional<ScreenArea> chosen;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        if (m.width <= 0 || m.height <= 0) continue;
        // The first usable monitor stands in until a primary one replaces it: with a plain one at
        // x 0 and the primary at x 1920, the second wins.
        if (!chosen || m.primary) chosen = ScreenArea{m.x, m.y, m.width, m.height};
        if (m.primary) break;
    }
    XRRFreeMonitors(monitors);
    return chosen;
}

#endif

}  // namespace

ScreenLayout queryScreenLayout() {
    ScreenLayout layout;
#ifdef ORV_X11_PLACEMENT
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return layout;
    int screen = DefaultScreen(display);
    // The X screen can span several monitors: two 1920 wide side by side give 3840.
    layout.screen = ScreenArea{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
#ifdef ORV_HAVE_XRANDR
    layout.monitor = monitorOf(display, RootWindow(display, screen));
#endif
    XCloseDisplay(display);
#endif
    return layout;
}

}  // namespace orv::platform
