// Object methods that reach the fluorescent material of an object's mesh.
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

// Placeholders until materials land: without a fluorescent material these do nothing.
int luaSetFluorReaction(lua_State* L) { checkSelf(L); return 0; }
int luaSetFluorEmission(lua_State* L) { checkSelf(L); return 0; }

}  // namespace orv
