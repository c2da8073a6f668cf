#pragma once
// How the engine finds a script's callbacks: by name in the script's globals, the way Lua code
// would find them (a global table whose metatable supplies names through "__index" is honoured),
// without ever letting a raising metamethod escape a protected call.
#include <lua.hpp>

namespace orv {

// Returned by lookupGlobal when the stack has no room left: nothing was pushed.
constexpr int kLookupNoRoom = -1;

// Pushes the global `name` and returns LUA_OK, or pushes the error value of a failing "__index"
// and returns its status (print it like any call error). A global table without a metatable is
// read raw when the name's reference is given, which is the same lookup without the protected
// call (it allocates nothing, so no finaliser can run); otherwise the lookup runs protected.
// With `nameRef`, a registry reference to the same name as a Lua string (see internName), the
// name is not hashed and interned again on every lookup.
// `hasRoom`: the caller knows three more values fit (a state that runs nothing, with no more than
// LUA_MINSTACK - 3 values on its stack), so the stack is not checked.
int lookupGlobal(lua_State* L, const char* name, int nameRef = LUA_NOREF, bool hasRoom = false);

// The name as a Lua string kept in the registry: a reference for lookupGlobal.
int internName(lua_State* L, const char* name);

// Pops the strings and numbers on top of the stack, stopping at any other value: what a
// callback call leaves behind (its error message, results of earlier object callbacks).
void dropTrailingScalars(lua_State* L);

}  // namespace orv
