#pragma once
// Running a game as its author would: start it, wait for what it prints, look at the window,
// close it. Used on the game `orv --new` writes.
#include <string>
#include <vector>

#include "GameFolder.h"
#include "Screenshot.h"

namespace orv::test {

// The line the template's crate script prints when the crate first lands in the zone.
inline constexpr const char* kFirstLanding = "[crate] landed in the Zone (1)";

// Runs `program gameFolder` from `workingDir` with the window title `windowName` (appended to
// the game's settings, so the test finds its own window), waits until the game has printed each
// of `lines` in that order (a test failure when one does not come), takes the window's picture into `shot` (when given) and closes the
// window as a user would. Standard output and error go to outputBase + ".out" / ".err".
EngineRun playUntil(const std::string& program, const std::string& workingDir, const std::string& gameFolder,
                    const std::string& windowName, const std::string& outputBase, const std::vector<std::string>& lines,
                    Screenshot* shot = nullptr);

// Appends `windowname = "<name>"` to the game's settings (a later assignment wins).
void setWindowName(const std::string& gameFolderPath, const std::string& name);

}  // namespace orv::test
