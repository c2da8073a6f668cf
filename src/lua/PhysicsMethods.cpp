// Object methods of the physics subsystem.
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

// Placeholders until the colliders land: without a collider these do nothing.
int luaSetTrigger(lua_State* L) { checkSelf(L); return 0; }
int luaAddForce(lua_State* L) { checkSelf(L); return 0; }
int luaSetForce(lua_State* L) { checkSelf(L); return 0; }

}  // namespace orv
