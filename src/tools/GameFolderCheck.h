#pragma once
// Whether the current directory can be run as a game folder.
#include <string>

namespace orv {

// What keeps the current directory (the game folder, named `shownAs` in the message) from being
// run, or "" when nothing does. Only what the engine cannot start without is required: the scene
// script, which is read through the component-script folder ("lua/components/../scene.lua"), so
// both must be there. A missing settings.lua is not fatal (every setting has a default).
std::string gameFolderProblem(const std::string& shownAs);

}  // namespace orv
