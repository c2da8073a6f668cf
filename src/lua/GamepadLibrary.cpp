#include "lua/GamepadLibrary.h"

#include <cmath>

#include "Gamepad.h"
#include "lua/Binding.h"

namespace orv {

namespace {

// Pads are numbered 0 to 7, as SFML numbers its joystick slots (and as the mouse numbers its
// buttons from 0); a number is truncated toward zero. Anything else is no pad: -1.
int padIndex(double value) {
    if (!std::isfinite(value)) return -1;
    const double t = std::trunc(value);
    return t >= 0 && t < kPadSlots ? static_cast<int>(t) : -1;
}

const PadState* padAt(int index) { return index < 0 ? nullptr : &gamepadStates[static_cast<size_t>(index)]; }

// The pad of a one-argument query (its last argument), or -1; false when no argument is there.
bool onePad(lua_State* L, const char* function, int& pad) {
    double value = 0.0;
    int found = takeNumbers(L, &value, 1);
    if (found < 1) return argumentError(L, function, "a pad number", found), false;
    pad = padIndex(value);
    return true;
}

// A two-argument query: the last two arguments, a pad number and a button or axis given by name
// or by number (so the colon call works as well). Raises the argument error when they are not
// there. No C++ object lives here: a Lua error unwinds through this frame.
struct PadQuery {
    const PadState* pad = nullptr;  // null: no such pad
    const char* name = nullptr;     // the name given, or null for a number
    double number = 0.0;
};

PadQuery readQuery(lua_State* L, const char* function, const char* what) {
    const int n = lua_gettop(L);
    auto scalar = [&](int i) { return i >= 1 && (lua_type(L, i) == LUA_TNUMBER || lua_type(L, i) == LUA_TSTRING); };
    int found = 0;
    while (found < n && scalar(n - found)) ++found;
    if (found < 2 || lua_type(L, n - 1) != LUA_TNUMBER) argumentError(L, function, what, found);
    PadQuery q;
    // A pad that is not connected reads as released and centred; its went-up flags still tell the
    // buttons it held when it was lost.
    q.pad = padAt(padIndex(lua_tonumber(L, n - 1)));
    if (lua_type(L, n) == LUA_TSTRING)
        q.name = lua_tostring(L, n);
    else
        q.number = lua_tonumber(L, n);
    return q;
}

template <uint64_t PadState::*Flags>
int buttonQuery(lua_State* L, const char* function) {
    PadQuery q = readQuery(L, function, "a pad and a button");
    int bit = -1;
    if (q.name != nullptr) {
        // Names are checked whether or not the pad is there, so a misspelt name shows at once.
        static const PadState noPad;
        bit = gamepadButtonBit(q.pad != nullptr ? *q.pad : noPad, q.name);
        if (bit == -2)
            return luaL_error(L, "gamepad.%s: no button is named \"%s\" (the names: %s)", function, q.name,
                              gamepadButtonNames());
    } else if (std::isfinite(q.number) && q.number >= 0 && q.number < kPadButtons) {
        bit = static_cast<int>(q.number);
    }
    lua_pushboolean(L, q.pad != nullptr && bit >= 0 && ((q.pad->*Flags) >> bit & 1u));
    return 1;
}

int pressed(lua_State* L) { return buttonQuery<&PadState::held>(L, "pressed"); }
int down(lua_State* L) { return buttonQuery<&PadState::wentDown>(L, "down"); }
int up(lua_State* L) { return buttonQuery<&PadState::wentUp>(L, "up"); }

int axis(lua_State* L) {
    PadQuery q = readQuery(L, "axis", "a pad and an axis");
    float value = 0.0f;
    static const PadState noPad;
    if (q.name != nullptr) {
        if (!gamepadNamedAxis(q.pad != nullptr ? *q.pad : noPad, q.name, value))
            return luaL_error(L, "gamepad.axis: no axis is named \"%s\" (the names: %s)", q.name, gamepadAxisNames());
    } else if (q.pad != nullptr && std::isfinite(q.number) && q.number >= 0 && q.number < kPadAxes) {
        value = q.pad->axes[static_cast<size_t>(q.number)];
    }
    lua_pushnumber(L, value);
    return 1;
}

int connected(lua_State* L) {
    int index = -1;
    onePad(L, "connected", index);
    const PadState* pad = padAt(index);
    lua_pushboolean(L, pad != nullptr && pad->connected);
    return 1;
}

int known(lua_State* L) {
    int index = -1;
    onePad(L, "known", index);
    const PadState* pad = padAt(index);
    lua_pushboolean(L, pad != nullptr && pad->connected && pad->known);
    return 1;
}

int name(lua_State* L) {
    int index = -1;
    onePad(L, "name", index);
    const PadState* pad = padAt(index);
    if (pad == nullptr || !pad->connected)
        lua_pushnil(L);
    else
        lua_pushlstring(L, pad->name.data(), pad->name.size());
    return 1;
}

// The lowest-numbered connected pad, or nil: for a game that plays with whichever pad is there.
int first(lua_State* L) {
    for (int s = 0; s < kPadSlots; ++s)
        if (gamepadStates[static_cast<size_t>(s)].connected) {
            lua_pushinteger(L, s);
            return 1;
        }
    lua_pushnil(L);
    return 1;
}

const luaL_Reg kGamepad[] = {{"connected", connected}, {"first", first}, {"name", name},   {"known", known},
                             {"pressed", pressed},     {"down", down},   {"up", up},       {"axis", axis},
                             {nullptr, nullptr}};

}  // namespace

const luaL_Reg* gamepadLibrary() { return kGamepad; }

}  // namespace orv
