// Object method "setText".
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

// Placeholder until text components land.
int luaSetText(lua_State* L) { checkSelf(L); return 0; }

}  // namespace orv
