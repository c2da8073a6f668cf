#include "platform/DisplayServer.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace orv::platform {

namespace {

std::string objectName(HANDLE object) {
    wchar_t name[256] = {};
    if (object == nullptr || !GetUserObjectInformationW(object, UOI_NAME, name, sizeof name, nullptr)) return "";
    return utf8Of(name);
}

}  // namespace

// Windows has no display to choose: the window opens on the desktop of the program's window
// station, named as Windows names it ("WinSta0\Default" for a user's session). The lines about
// the OpenGL context quote this name where Linux quotes DISPLAY.
std::string displayName() {
    std::string station = objectName(GetProcessWindowStation());
    std::string desktop = objectName(GetThreadDesktop(GetCurrentThreadId()));
    if (desktop.empty()) desktop = "Default";
    return station.empty() ? desktop : station + "\\" + desktop;
}

// A desktop is always there for a program that runs in a session; whatever keeps OpenGL from
// working shows in the context check once the window exists.
std::string displayServerProblem() { return ""; }

// Windows refuses a window at once (SFML reports it): nothing is left waiting.
void beginWindowCreationWatch() {}
void endWindowCreationWatch() {}

}  // namespace orv::platform
