#include "platform/ScreenLayout.h"

#include <windows.h>

namespace orv::platform {

// The primary monitor's corner is the desktop's origin (0, 0); other monitors lie around it, at
// negative coordinates too, so the window is kept on the primary one, where Windows opens it.
ScreenLayout queryScreenLayout() {
    ScreenLayout layout;
    layout.screen = ScreenArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left && work.bottom > work.top)
        layout.monitor = ScreenArea{work.left, work.top, work.right - work.left, work.bottom - work.top};
    return layout;
}

}  // namespace orv::platform
