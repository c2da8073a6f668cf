#pragma once
// The display server the game's window opens on, as far as it differs between systems: on Linux
// the X server named by DISPLAY (which may be missing, refuse us or lack OpenGL), on Windows the
// desktop the program runs on (always there when a window can be made at all).
#include <string>

namespace orv::platform {

// The display as the user named it (DISPLAY on Linux, "" when it is not set), or the desktop's
// name where the system gives it none to choose.
std::string displayName();

// What keeps the display from serving the window, or "" when nothing does; the text follows
// "orv: " on the line. A connection made for the check may stay open until endWindowCreationWatch.
std::string displayServerProblem();

// Around the creation of the window: a refusal the server reports only later (an X error on a
// 16-bit screen) ends the process with a line saying why, instead of a wait that never ends.
void beginWindowCreationWatch();
void endWindowCreationWatch();

}  // namespace orv::platform
