/*
 * Carries object handles and trailing arguments between Lua's stack and the engine's bindings. A
 * handle is the userdata's pointer value taken as an integer, and GameObject::fromHandle looks it
 * up at each use, so a deleted object is found out by a null result. The argument helpers take
 * LuaScript's lists, which run from the last argument backwards, and report the number found, from
 * which the caller decides whether to raise argumentError.
 */
#include "lua/Binding.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameObject.h"
#include "LuaScript.h"
#include "components/LuaComponent.h"

namespace orv {

namespace {

constexpr const char* kObjectMeta = "orv.gameObject";

// Raises the stale-handle error; kept apart so no C++ object is alive in the raising frame.
[[noreturn]] void staleHandle(lua_State* L, std::uintptr_t handle) {
    luaL_error(L, "stale object handle #%I: its object was deleted", static_cast<lua_Integer>(handle));
    std::abort();  // not reached: luaL_error does not return
}

}  // namespace

LuaComponent* callingComponent(lua_State* L) { return LuaComponent::fromState(L); }

GameObject* checkSelf(lua_State* L) {
    // nullobject is a light userdata of value 0, which Lua's own test does not recognise.
    if (lua_islightuserdata(L, 1) && lua_touserdata(L, 1) == nullptr)
        luaL_argerror(L, 1, "orv.gameObject expected, got nullobject");
    void* raw = luaL_checkudata(L, 1, kObjectMeta);
    auto handle = reinterpret_cast<std::uintptr_t>(raw);
    GameObject* object = GameObject::fromHandle(handle);
    if (object == nullptr) staleHandle(L, handle);
    return object;
}

GameObject* optObject(lua_State* L, int index) {
    void* raw = luaL_testudata(L, index, kObjectMeta);
    auto handle = reinterpret_cast<std::uintptr_t>(raw);
    // luaL_testudata gives null for a value of another type and for nullobject alike, so both end
    // here and only a nonzero handle can be stale.
    if (handle == 0) return nullptr;
    GameObject* object = GameObject::fromHandle(handle);
    if (object == nullptr) staleHandle(L, handle);
    return object;
}

void pushObject(lua_State* L, GameObject* object) {
    LuaScript::pushHandle(L, object);
    // Lua keeps one metatable for all light userdata of a state, so setting it on one such value
    // sets it for the others too.
    luaL_setmetatable(L, kObjectMeta);
}

namespace {

template <typename T>
int takeLastNumbers(lua_State* L, T* out, int count) {
    std::vector<lua_Number> values = LuaScript::readNumbers(L);
    // With count 2 and values {4, 3, 9}, out becomes {3, 4}; the 9 is ignored, but found is still
    // 3.
    int found = static_cast<int>(values.size());
    // values[0] is the last argument: the last `count` arguments in script order are
    // values[count-1] .. values[0].
    if (found >= count)
        for (int i = 0; i < count; ++i) out[i] = static_cast<T>(values[static_cast<size_t>(count - 1 - i)]);
    return found;
}

}  // namespace

int takeNumbers(lua_State* L, float* out, int count) { return takeLastNumbers(L, out, count); }
int takeNumbers(lua_State* L, double* out, int count) { return takeLastNumbers(L, out, count); }

int takeBools(lua_State* L, bool* out, int count) {
    std::vector<bool> values = LuaScript::readBools(L);
    int found = static_cast<int>(values.size());
    // All or nothing: with too few flags, out keeps what the caller put there.
    if (found >= count)
        for (int i = 0; i < count; ++i) out[i] = values[static_cast<size_t>(count - 1 - i)];
    return found;
}

std::optional<std::string> lastString(lua_State* L, int& found) {
    std::vector<std::string> values = LuaScript::readStrings(L);
    // Set before the empty check, so the caller has a count of 0 to report.
    found = static_cast<int>(values.size());
    if (values.empty()) return std::nullopt;
    // The front is the last argument; moving it into the result lets the text outlive the local
    // vector.
    return std::move(values.front());
}

std::optional<std::string> lastString(lua_State* L) {
    int found = 0;
    return lastString(L, found);
}

int argumentError(lua_State* L, const char* function, const char* what, int found) {
    return luaL_error(L, "%s: needs %s, found %d argument(s)", function, what, found);
}

}  // namespace orv
