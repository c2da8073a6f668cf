#pragma once
// What every engine function called from Lua needs: its calling component and its self object.
#include <lua.hpp>

namespace orv {

class GameObject;
class LuaComponent;

// The script component whose state (or whose coroutine's main state) is calling.
LuaComponent* callingComponent(lua_State* L);
// Argument 1 as a live game object: raises Lua's argument error for anything that is not an
// object handle (nullobject included) and a Lua error for a handle whose object was freed.
GameObject* checkSelf(lua_State* L);

}  // namespace orv
