#pragma once
// The object methods scripts call on object handles: the functions of the metatable
// "orv.gameObject", in their registration order.
#include <lua.hpp>

namespace orv {

// The 38 methods ("delete" and "destroy" are one function), null-terminated.
const luaL_Reg* objectMethods();

}  // namespace orv
