#pragma once
// The screen and the monitor a new window belongs on, as the system reports them.
#include <optional>

namespace orv {

// A rectangle of the screen, in the desktop's pixels.
struct ScreenArea {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

struct ScreenLayout {
    ScreenArea screen;                 // the whole screen (its corner is 0, 0); empty without a display
    std::optional<ScreenArea> monitor;  // where the window is centred
};

namespace platform {

// On X, asks the X server (a connection of its own, closed again): the screen is the X screen,
// the monitor the one XRandR marks primary, or else the first it lists (the primary one comes
// first; a server that marks none, such as Xvfb, has its whole screen as its one monitor). No
// monitor without XRandR 1.5, in the server or in the build.
// On Windows the screen is the primary monitor and the area the window is centred on its work
// area (the monitor less the taskbar and docked bars).
ScreenLayout queryScreenLayout();

}  // namespace platform

}  // namespace orv
