#pragma once
// The script library "util": "raycast" (retired, prints a note), "exitGame", and what a script
// needs to lay out its screens: "hasFocus", "screenSize", "textSize".
#include <lua.hpp>

namespace orv {

const luaL_Reg* utilLibrary();

}  // namespace orv
