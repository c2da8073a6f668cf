#pragma once
// What every engine function called from Lua needs: its calling component, its self object, and
// the argument helpers.
//
// Error convention of every binding:
// - a self value that is not an object handle (nullobject included): Lua's argument error;
// - a handle whose object was freed: a Lua error naming the stale handle;
// - fewer arguments than needed (after the readers' cut at nil, tables, functions and handles):
//   a Lua error "<name>: needs <what>, found <n> argument(s)" (see argumentError);
// - a value without a number form where a number is read: 0, as the readers define;
// - a key code outside the key table: false (no such key).
// Lua errors unwind with longjmp, so a binding raises them only when no C++ object with a
// destructor is alive in its frame: the take* helpers below copy into plain arrays, and string
// arguments are read inside a block that has ended before argumentError is called.
#include <lua.hpp>

#include <optional>
#include <string>

namespace orv {

class GameObject;
class LuaComponent;

// The script component whose state (or whose coroutine's main state) is calling.
LuaComponent* callingComponent(lua_State* L);
// Argument 1 as a live game object: raises Lua's argument error for anything that is not an
// object handle (nullobject included) and a Lua error for a handle whose object was freed.
GameObject* checkSelf(lua_State* L);
// The object of any stack value that is a live object handle; null for nullobject and for
// values that are no handle at all. Raises the stale-handle error for a freed object's handle.
GameObject* optObject(lua_State* L, int index);

// Pushes an object handle with the "orv.gameObject" metatable on L (a coroutine's own stack
// when called from one); null pushes nullobject.
void pushObject(lua_State* L, GameObject* object);

// Reads the trailing numbers (last argument first, as every reader does) and copies the last
// `count` of them into out in script order. Returns how many numbers the reader found; when
// that is fewer than count, out is left untouched.
int takeNumbers(lua_State* L, float* out, int count);
// The same without narrowing, for values that are truncated to integers (key codes, buttons).
int takeNumbers(lua_State* L, double* out, int count);
// The same for flags.
int takeBools(lua_State* L, bool* out, int count);
// The last argument's text, or nothing when the reader finds none.
std::optional<std::string> lastString(lua_State* L);
// How many trailing values the string reader finds, and the last one (by value): for bindings
// that take one text plus optional ones.
std::optional<std::string> lastString(lua_State* L, int& found);

// Raises "<function>: needs <what>, found <found> argument(s)". Never returns.
int argumentError(lua_State* L, const char* function, const char* what, int found);

}  // namespace orv
