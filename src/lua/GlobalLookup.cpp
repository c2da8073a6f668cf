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

// Runs under lua_pcall: making the string and the reference allocates, and a collection step
// that runs a raising finaliser must not end the process.
int referenceName(lua_State* L) {
    const char* name = static_cast<const char*>(lua_touserdata(L, 1));
    lua_pushstring(L, name);
    lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
    return 1;
}

}  // namespace

int internName(lua_State* L, const char* name) {
    if (!lua_checkstack(L, 2)) return LUA_NOREF;
    lua_pushcfunction(L, referenceName);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        // Without the reference, lookups take the protected road.
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    int ref = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return ref;
}

int lookupGlobal(lua_State* L, const char* name, int nameRef, bool hasRoom) {
    if (!hasRoom && !lua_checkstack(L, 3)) return kLookupNoRoom;
    // The registry is reachable from scripts (debug.getregistry): its globals slot may no longer
    // hold a table (then the protected lookup reports the failing index), and the name's
    // reference may no longer hold a string.
    const bool table = lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS) == LUA_TTABLE;
    // Without a metatable no metamethod can run, and with the name's string at hand nothing is
    // allocated (an allocation may run a finaliser that raises): a raw read is then the whole
    // lookup.
    if (!table) {
        lua_pop(L, 1);
    } else if (!lua_getmetatable(L, -1)) {
        if (nameRef != LUA_NOREF && lua_rawgeti(L, LUA_REGISTRYINDEX, nameRef) == LUA_TSTRING) {
            lua_rawget(L, -2);
            lua_copy(L, -1, -2);
            lua_pop(L, 1);
            return LUA_OK;
        }
        if (nameRef != LUA_NOREF) lua_pop(L, 1);
        lua_pop(L, 1);
    } else {
        lua_pop(L, 2);
    }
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
