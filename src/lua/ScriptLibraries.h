#pragma once
// The global libraries every script gets when its component starts (besides "util", see
// UtilLibrary.h). Each table is null-terminated, in registration order.
#include <lua.hpp>

namespace orv {

// "gameObject" and "test": "new", "find", "deleteAll".
const luaL_Reg* objectStatics();
// "time": "seconds", "deltaTime", "fixedDelta", "settimescale", "gettimescale".
const luaL_Reg* timeLibrary();
// "audio": "buffer", "play", "stream", "stop".
const luaL_Reg* audioLibrary();
// Metatable "orv.keys": "pressed", "down", "up", "anyPressed", "anyDown", "anyUp".
const luaL_Reg* keyFunctions();
// "mouse": "buttonPressed", "buttonDown", "buttonUp", "position", "relativePosition", "delta",
// "moved", "setLock", "toggleLock", "setGrab".
const luaL_Reg* mouseLibrary();

// A key code as the key functions read it: truncated toward zero, then its low 8 bits taken as
// a signed value. Returns -1 for a value with no integer form (NaN, infinities).
int keyCodeFromNumber(double value);
// A mouse button as the mouse functions read it: 0 (left) when the low 8 bits of the truncated
// value are 0, else 1 (right); -1 for a value with no integer form.
int mouseButtonFromNumber(double value);

}  // namespace orv
