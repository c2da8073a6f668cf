#include "lua/GlobalLookup.h"

#include <lauxlib.h>

namespace orv {

namespace {

// Runs under lua_pcall: the name arrives as a light userdata (no string is made for it).
int indexGlobals(lua_State* L) {
    const char* name = static_cast<const char*>(lua_touserdata(L, 1));
    lua_getglobal(L, name);
    return 1;
}

}  // namespace

int internName(lua_State* L, const char* name) {
    if (!lua_checkstack(L, 1)) return LUA_NOREF;
    lua_pushstring(L, name);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

int lookupGlobal(lua_State* L, const char* name, int nameRef, bool hasRoom) {
    if (!hasRoom && !lua_checkstack(L, 3)) return kLookupNoRoom;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (!lua_getmetatable(L, -1)) {
        // Without a metatable no metamethod can run: this read cannot raise. The registry is
        // reachable from scripts (debug.getregistry), so a reference that no longer holds a
        // string falls back to the name.
        if (nameRef == LUA_NOREF || lua_rawgeti(L, LUA_REGISTRYINDEX, nameRef) != LUA_TSTRING) {
            if (nameRef != LUA_NOREF) lua_pop(L, 1);
            lua_pushstring(L, name);
        }
        lua_rawget(L, -2);
        lua_copy(L, -1, -2);
        lua_pop(L, 1);
        return LUA_OK;
    }
    lua_pop(L, 2);
    lua_pushcfunction(L, indexGlobals);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    return lua_pcall(L, 1, 1, 0);
}

void dropTrailingScalars(lua_State* L) {
    for (int n = lua_gettop(L); n > 0; --n) {
        int type = lua_type(L, -1);
        if (type != LUA_TNUMBER && type != LUA_TSTRING) break;
        lua_pop(L, 1);
    }
}

}  // namespace orv
