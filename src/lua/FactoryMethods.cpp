// Object methods "addComponent" and "removeComponent": components by type name.
#include <cstdio>

#include "LuaScript.h"
#include "lua/Binding.h"
#include "lua/ComponentFactory.h"
#include "lua/ComponentMethods.h"

namespace orv {

namespace {

// Runs the factory with every C++ object confined to this frame; a Lua error to raise comes
// back as plain characters, since raising unwinds with longjmp past any destructor.
bool addFromScript(lua_State* L, GameObject* self, char* error, std::size_t size) {
    std::string message = addComponentByName(self, LuaScript::readStrings(L));
    if (message.empty()) return false;
    std::snprintf(error, size, "%s", message.c_str());
    return true;
}

}  // namespace

int luaAddComponent(lua_State* L) {
    GameObject* self = checkSelf(L);
    char error[512];
    if (addFromScript(L, self, error, sizeof error)) return luaL_error(L, "%s", error);
    return 0;
}

int luaRemoveComponent(lua_State* L) {
    GameObject* self = checkSelf(L);
    removeComponentByName(self, LuaScript::readStrings(L));
    return 0;
}

}  // namespace orv
