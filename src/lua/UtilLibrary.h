#pragma once
// The script library "util": "raycast" (retired, prints a note) and "exitGame".
#include <lua.hpp>

namespace orv {

const luaL_Reg* utilLibrary();

}  // namespace orv
