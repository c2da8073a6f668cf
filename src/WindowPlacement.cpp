#include "WindowPlacement.h"

#include <SFML/Window/Window.hpp>
#include <algorithm>

#if defined(__linux__) && __has_include(<X11/Xlib.h>)
#define ORV_X11_PLACEMENT 1
#include <X11/Xlib.h>
#if defined(ORV_HAVE_XRANDR)
#include <X11/extensions/Xrandr.h>
#endif
#endif

namespace orv {

namespace {

// One direction: centred on the area where the window fits in it, else from the area's start;
// then the far edge is kept on the screen, and the near edge, which wins for a window larger than
// the screen.
int placeAlong(int size, int areaStart, int areaLength, int screenLength) {
    int at = size <= areaLength ? areaStart + (areaLength - size) / 2 : areaStart;
    at = std::min(at, screenLength - size);
    return std::max(at, 0);
}

#if defined(ORV_X11_PLACEMENT) && defined(ORV_HAVE_XRANDR)

std::optional<ScreenArea> monitorOf(Display* display, Window root) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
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
        if (!chosen || m.primary) chosen = ScreenArea{m.x, m.y, m.width, m.height};
        if (m.primary) break;
    }
    XRRFreeMonitors(monitors);
    return chosen;
}

#endif

}  // namespace

sf::Vector2i windowPlace(sf::Vector2u size, const ScreenArea& screen, const std::optional<ScreenArea>& monitor) {
    const ScreenArea& area = monitor ? *monitor : screen;
    return sf::Vector2i(placeAlong(static_cast<int>(size.x), area.x, area.width, screen.width),
                        placeAlong(static_cast<int>(size.y), area.y, area.height, screen.height));
}

ScreenLayout queryScreenLayout() {
    ScreenLayout layout;
#ifdef ORV_X11_PLACEMENT
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return layout;
    int screen = DefaultScreen(display);
    layout.screen = ScreenArea{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
#ifdef ORV_HAVE_XRANDR
    layout.monitor = monitorOf(display, RootWindow(display, screen));
#endif
    XCloseDisplay(display);
#endif
    return layout;
}

void placeWindow(sf::Window& window) {
    ScreenLayout layout = queryScreenLayout();
    if (layout.screen.width <= 0 || layout.screen.height <= 0) return;
    // SFML shows the window as it creates it, so it is moved from SFML's place at once. Asking for
    // the position afterwards is a round trip: the move is done before start-up goes on.
    window.setPosition(windowPlace(window.getSize(), layout.screen, layout.monitor));
    window.getPosition();
}

}  // namespace orv
