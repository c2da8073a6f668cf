#include "LuaScript.h"

#include <iostream>

#include "GameObject.h"
#include "ScriptErrorLog.h"

namespace orv {

namespace {

const char* loadStatusName(int status) {
    switch (status) {
        case LUA_ERRSYNTAX: return "LUA_ERRSYNTAX";
        case LUA_ERRMEM: return "LUA_ERRMEM";
        case LUA_ERRFILE: return "LUA_ERRFILE";
        default: return "UNKNOWN";
    }
}

bool isScalar(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type == LUA_TNUMBER || type == LUA_TSTRING;
}

// Walks the trailing values as the readers do. Booleans end the string list (they have no text
// form) but are values for the flag reader.
template <typename Accept, typename Convert>
auto readTrailing(lua_State* L, Accept accept, Convert convert) {
    std::vector<decltype(convert(L, -1))> out;
    int n = lua_gettop(L);
    for (int i = 0; i < n; ++i) {
        if (!accept(L, -1)) break;
        out.push_back(convert(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

}  // namespace

LuaScript::LuaScript(const std::string& path) {
    _luaState = luaL_newstate();
    luaL_openlibs(_luaState);
    std::string fileName = "lua/" + path;
    int status = luaL_loadfile(_luaState, fileName.c_str());
    if (status != LUA_OK) {
        std::cout << "Error " << loadStatusName(status) << " loading lua file: " << fileName << std::endl;
        std::cout << describe(_luaState, -1) << "\n";
        std::cout << "Stack: " << lua_gettop(_luaState) << std::endl;
        noteScriptError(describe(_luaState, -1));
        return;
    }
    status = lua_pcall(_luaState, 0, 0, 0);
    if (status != LUA_OK) printCallError(_luaState, status);
}

LuaScript::~LuaScript() {
    if (_luaState != nullptr) lua_close(_luaState);
}

std::string LuaScript::describe(lua_State* L, int index) {
    if (isScalar(L, index)) {
        size_t len = 0;
        lua_pushvalue(L, index);  // lua_tolstring converts numbers in place: work on a copy
        const char* text = lua_tolstring(L, -1, &len);
        std::string out(text, len);
        lua_pop(L, 1);
        return out;
    }
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

void LuaScript::pushGlobal(lua_State* L, const char* name) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void LuaScript::printCallError(lua_State* L, int status) {
    std::cout << "Lua error: " << status << "\n";
    std::cout << describe(L, -1) << "\n";
    std::cout << "Stack: " << lua_gettop(L) << std::endl;
    noteScriptError(describe(L, -1));
}

std::string LuaScript::getGlobalString(const std::string& name) {
    pushGlobal(_luaState, name.c_str());
    return isScalar(_luaState, -1) ? describe(_luaState, -1) : std::string();
}

std::optional<std::string> LuaScript::readGlobalText(const std::string& name) {
    pushGlobal(_luaState, name.c_str());
    std::optional<std::string> out;
    if (isScalar(_luaState, -1)) out = describe(_luaState, -1);
    lua_pop(_luaState, 1);
    return out;
}

std::vector<std::string> LuaScript::callGlobal(const std::string& name, const std::vector<std::string>& args) {
    lua_State* L = _luaState;
    pushGlobal(L, name.c_str());
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return {};
    }
    // A deep stack left by earlier callbacks must not overflow the C stack limit.
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 1)) {
        lua_pop(L, 1);
        return {};
    }
    for (const std::string& arg : args) lua_pushlstring(L, arg.data(), arg.size());
    int status = lua_pcall(L, static_cast<int>(args.size()), 0, 0);
    if (status != LUA_OK) printCallError(L, status);
    return readTrailing(L, isScalar, describe);
}

void LuaScript::pushObject(GameObject* object, const char* metatable) {
    pushHandle(_luaState, object);
    luaL_getmetatable(_luaState, metatable);
    lua_setmetatable(_luaState, -2);
}

void LuaScript::registerLibrary(const luaL_Reg* functions, const char* globalName) {
    luaL_checkversion(_luaState);
    lua_newtable(_luaState);
    luaL_setfuncs(_luaState, functions, 0);
    lua_setglobal(_luaState, globalName);
}

void LuaScript::registerClass(const char* metatableName, const luaL_Reg* functions) {
    luaL_newmetatable(_luaState, metatableName);
    lua_pushvalue(_luaState, -1);
    lua_setfield(_luaState, -2, "__index");
    luaL_setfuncs(_luaState, functions, 0);
}

void LuaScript::setGlobal(const char* name) { lua_setglobal(_luaState, name); }

void LuaScript::setGlobalTable(const char* name, const char* metatableName) {
    if (lua_istable(_luaState, -1) && metatableName != nullptr && metatableName[0] != '\0') {
        luaL_setmetatable(_luaState, metatableName);
    }
    lua_setglobal(_luaState, name);
}

void LuaScript::pushHandle(lua_State* L, GameObject* object) {
    std::uintptr_t handle = object != nullptr ? object->handle() : 0;
    lua_pushlightuserdata(L, reinterpret_cast<void*>(handle));
}

std::vector<std::string> LuaScript::readStrings(lua_State* L) { return readTrailing(L, isScalar, describe); }

std::vector<float> LuaScript::readNumbers(lua_State* L) {
    // A boolean has no number form and reads as 0 rather than ending the list.
    auto numberLike = [](lua_State* S, int i) { return isScalar(S, i) || lua_isboolean(S, i); };
    return readTrailing(L, numberLike, [](lua_State* S, int i) { return static_cast<float>(lua_tonumber(S, i)); });
}

std::vector<bool> LuaScript::readBools(lua_State* L) {
    auto flagLike = [](lua_State* S, int i) { return isScalar(S, i) || lua_isboolean(S, i); };
    return readTrailing(L, flagLike, [](lua_State* S, int i) { return static_cast<bool>(lua_toboolean(S, i)); });
}

std::vector<std::string> LuaScript::readStrings() { return readStrings(_luaState); }
std::vector<float> LuaScript::readNumbers() { return readNumbers(_luaState); }
std::vector<bool> LuaScript::readBools() { return readBools(_luaState); }

}  // namespace orv
