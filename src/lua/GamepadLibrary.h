#pragma once
// The script library "gamepad": the game controllers as the last fixed step sampled them (see
// Gamepad.h): "connected", "first", "name", "known", "pressed", "down", "up", "axis".
#include <lua.hpp>

namespace orv {

const luaL_Reg* gamepadLibrary();

}  // namespace orv
