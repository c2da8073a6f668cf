// Object methods "addComponent" and "removeComponent": components by type name.
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

// Placeholders until the component factory lands.
int luaAddComponent(lua_State* L) { checkSelf(L); return 0; }
int luaRemoveComponent(lua_State* L) { checkSelf(L); return 0; }

}  // namespace orv
