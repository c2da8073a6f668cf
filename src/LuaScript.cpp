#include "LuaScript.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>

#include "GameObject.h"
#include "core/AssetFile.h"
#include "tools/ScriptErrorLog.h"
#include "lua/GlobalLookup.h"
#include "lua/ScriptCallbacks.h"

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

// The kinds that end every argument list: nil, functions, light userdata (objects) and tables.
// Everything else (numbers, text, booleans, full userdata, threads) is a value for the number and
// flag readers: a value without a number form reads as 0, and as a flag it is true.
bool isArgumentValue(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type != LUA_TNONE && type != LUA_TNIL && type != LUA_TFUNCTION && type != LUA_TLIGHTUSERDATA &&
           type != LUA_TTABLE;
}

// Lua's own text form of a number ("%.14g", and ".0" after a float that reads like an integer),
// made here: converting through Lua allocates, and an allocation outside protected mode may run a
// collection step whose finaliser raises.
std::string numberText(lua_State* L, int index) {
    char buffer[64];
    if (lua_isinteger(L, index)) {
        std::snprintf(buffer, sizeof buffer, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(L, index)));
    } else {
        std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, index)));
        if (buffer[std::strspn(buffer, "-0123456789")] == '\0') std::strcat(buffer, ".0");
    }
    return buffer;
}

// The body of pushGlobal's protected call: argument 1 is the name.
int rawGlobal(lua_State* L) {
    const char* name = static_cast<const char*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    return 1;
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

// The traceback of the last call that failed under the message handler, until its error block
// is printed. One is enough: the block is printed right after the failing call returns.
std::string& pendingTraceback() {
    static std::string* traceback = new std::string();  // never destroyed: scripts may run at exit
    return *traceback;
}

// The message handler: runs where the error was raised, before the stack unwinds, and records
// the traceback from there (level 1: the function that raised). The error value is returned
// unchanged, so the error block's message line stays Lua's own.
int recordTraceback(lua_State* L) {
    luaL_traceback(L, L, nullptr, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    pendingTraceback().assign(text != nullptr ? text : "", length);
    lua_pop(L, 1);
    return 1;
}

int openLibraries(lua_State* L) {
    luaL_openlibs(L);
    return 0;
}

// Puts the game's own module folder in front of Lua's search path: `require "name"` finds
// "lua/name.lua" or "lua/name/init.lua" of the game folder (the working directory) before the
// standard places, which stay as Lua set them (its defaults, or LUA_PATH), so installed Lua
// libraries are found too and "lua.name" keeps working through Lua's own "./?.lua". The C path is
// left alone: a game ships no compiled modules. A failed require then lists these files too.
int addGameModulePath(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return 0;  // the libraries did not open: nothing to require with
    lua_getfield(L, -1, "path");
    const char* standard = lua_tostring(L, -1);
    lua_pushfstring(L, "%s%s", LuaScript::kGameModulePath, standard != nullptr ? standard : "");
    lua_setfield(L, -3, "path");
    return 0;
}

// Pushes the strings of a std::vector given as argument 1 and returns them all.
int pushStrings(lua_State* L) {
    const auto* strings = static_cast<const std::vector<std::string>*>(lua_touserdata(L, 1));
    luaL_checkstack(L, static_cast<int>(strings->size()), "too many arguments");
    for (const std::string& text : *strings) lua_pushlstring(L, text.data(), text.size());
    return static_cast<int>(strings->size());
}

}  // namespace

LuaScript::LuaScript(const std::string& path) {
    _luaState = luaL_newstate();
    int opened = runProtected(_luaState, openLibraries, nullptr);
    if (opened != LUA_OK && opened != kNoRoom) printCallError(_luaState, opened);
    int pathed = runProtected(_luaState, addGameModulePath, nullptr);
    if (pathed != LUA_OK && pathed != kNoRoom) printCallError(_luaState, pathed);
    std::string fileName = "lua/" + path;
    int status = loadFile(_luaState, fileName);
    if (status != LUA_OK) {
        printLoadError(_luaState, status, fileName);
        _chunkFailed = true;
        return;
    }
    status = lua_pcall(_luaState, 0, 0, 0);
    if (status != LUA_OK) {
        // A site without a callback adds no line to the block; it tells the error log the file.
        const CallSite chunk{nullptr, nullptr, &fileName};
        printCallError(_luaState, status, &chunk);
        _chunkFailed = true;
    }
}

int LuaScript::loadFile(lua_State* L, const std::string& fileName) {
    if (isLoadableFile(fileName)) return luaL_loadfile(L, fileName.c_str());
    lua_pushfstring(L, "cannot open %s: not a readable regular file", fileName.c_str());
    return LUA_ERRFILE;
}

LuaScript::~LuaScript() {
    if (_luaState != nullptr) lua_close(_luaState);
}

std::string LuaScript::describe(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t len = 0;
        const char* text = lua_tolstring(L, index, &len);  // a string is returned as it is
        return std::string(text, len);
    }
    if (lua_type(L, index) == LUA_TNUMBER) return numberText(L, index);
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

int LuaScript::runProtected(lua_State* L, lua_CFunction body, void* context, int results) {
    if (!lua_checkstack(L, 2)) return kNoRoom;
    lua_pushcfunction(L, body);  // a light C function: pushing it allocates nothing
    lua_pushlightuserdata(L, context);
    return lua_pcall(L, 1, results, 0);
}

bool LuaScript::pushTexts(lua_State* L, const std::vector<std::string>& texts) {
    if (texts.empty()) return true;
    // Making the strings allocates: protected, like every step that may raise.
    int status = runProtected(L, pushStrings, const_cast<std::vector<std::string>*>(&texts), LUA_MULTRET);
    if (status == LUA_OK) return true;
    if (status != kNoRoom) printCallError(L, status);
    return false;
}

bool LuaScript::pushGlobal(lua_State* L, const char* name) {
    // The name's string is made inside the protected call: making it may run a collection step,
    // and a finaliser that raises there would otherwise end the process.
    int status = runProtected(L, rawGlobal, const_cast<char*>(name), 1);
    if (status == LUA_OK) return true;
    if (status == kNoRoom) {
        lua_pushnil(L);  // cannot happen below Lua's stack limit; the caller then finds nothing
        return true;
    }
    printCallError(L, status);
    lua_pop(L, 1);
    lua_pushnil(L);
    return false;
}

void LuaScript::printLoadError(lua_State* L, int status, const std::string& fileName) {
    std::string message = describe(L, -1);
    std::cout << "Error " << loadStatusName(status) << " loading lua file: " << fileName << std::endl;
    std::cout << message << "\n";
    std::cout << "Stack: " << stackCount(L) << std::endl;
    noteScriptError(message, ScriptErrorPlace{ScriptError::Kind::Load, nullptr, nullptr, &fileName});
}

void LuaScript::printCallError(lua_State* L, int status, const CallSite* site) {
    std::cout << "Lua error: " << status << "\n";
    std::cout << describe(L, -1) << "\n";
    std::cout << "Stack: " << stackCount(L) << std::endl;
    std::string traceback;
    traceback.swap(pendingTraceback());
    if (site != nullptr && site->callback != nullptr) {
        std::cout << "In \"" << site->callback << "\"";
        if (site->object != nullptr) std::cout << " of object \"" << *site->object << "\"";
        if (site->script != nullptr) std::cout << ", script \"" << *site->script << "\"";
        std::cout << "\n";
    }
    // Lua's traceback, its lines indented under the block ("stack traceback:", then one line per
    // level, which Lua starts with a tab).
    size_t start = 0;
    while (start < traceback.size()) {
        size_t end = traceback.find('\n', start);
        if (end == std::string::npos) end = traceback.size();
        std::string line = traceback.substr(start, end - start);
        if (!line.empty() && line[0] == '\t') line.replace(0, 1, "  ");
        std::cout << "  " << line << "\n";
        start = end + 1;
    }
    std::cout << std::flush;
    ScriptErrorPlace place;
    if (site != nullptr) {
        place.kind = site->callback == nullptr && site->script != nullptr ? ScriptError::Kind::Chunk
                                                                          : ScriptError::Kind::Call;
        place.callback = site->callback;
        place.object = site->object;
        place.script = site->script;
    }
    noteScriptError(describe(L, -1), place);
}

namespace {

// Pushes the names, protected: making a string may fail for want of memory.
int pushSlotNames(lua_State* L) {
    for (const char* name : LuaScript::kSlotNames) lua_pushstring(L, name);
    return static_cast<int>(std::size(LuaScript::kSlotNames));
}

}  // namespace

void LuaScript::installEngineSlots(lua_State* L) {
    if (hasMessageHandler(L) || !lua_checkstack(L, kEngineSlots + 1)) return;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, pushSlotNames);
    if (lua_pcall(L, 0, kMessageHandlerSlot - 1, 0) != LUA_OK) {
        // Without the names the handler still gets its slot; the callbacks then take the
        // general lookup. Pushing these allocates nothing.
        lua_settop(L, top);
        for (int slot = kCallbackNameSlot; slot < kMessageHandlerSlot; ++slot) lua_pushboolean(L, 0);
    }
    lua_pushcfunction(L, recordTraceback);  // a light C function: pushing it allocates nothing
    // Down to their slots, in order; whatever the script's chunk left moves up above them.
    lua_rotate(L, 1, kEngineSlots);
}

bool LuaScript::hasMessageHandler(lua_State* L) {
    return lua_gettop(L) >= kMessageHandlerSlot && lua_tocfunction(L, kMessageHandlerSlot) == recordTraceback;
}

bool LuaScript::hasEngineSlots(lua_State* L) {
    if (!hasMessageHandler(L)) return false;
    for (int slot = kCallbackNameSlot; slot < kMessageHandlerSlot; ++slot)
        if (lua_type(L, slot) != LUA_TSTRING) return false;
    return true;
}

int LuaScript::stackCount(lua_State* L) { return lua_gettop(L) - (hasMessageHandler(L) ? kEngineSlots : 0); }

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

std::optional<bool> LuaScript::readGlobalFlag(const std::string& name) {
    pushGlobal(_luaState, name.c_str());
    std::optional<bool> out;
    if (lua_type(_luaState, -1) == LUA_TBOOLEAN) out = lua_toboolean(_luaState, -1) != 0;
    lua_pop(_luaState, 1);
    return out;
}

std::string LuaScript::globalTypeName(const std::string& name) {
    pushGlobal(_luaState, name.c_str());
    std::string type = luaL_typename(_luaState, -1);
    lua_pop(_luaState, 1);
    return type;
}

std::vector<std::string> LuaScript::callGlobal(const std::string& name, const std::vector<std::string>& args,
                                              const CallSite* site) {
    lua_State* L = _luaState;
    _lastCallFailed = false;
    int found = lookupGlobal(L, name.c_str());
    if (found == kLookupNoRoom) return {};
    if (found != LUA_OK) {
        // The global table's "__index" raised: reported like the call it prevented.
        printCallError(L, found);
        _lastCallFailed = true;
        return readTrailing(L, isScalar, describe);
    }
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return {};
    }
    // A deep stack left by earlier callbacks must not overflow the C stack limit.
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 1)) {
        lua_pop(L, 1);
        return {};
    }
    if (!pushTexts(L, args)) {
        _lastCallFailed = true;
        return readTrailing(L, isScalar, describe);
    }
    int status = lua_pcall(L, static_cast<int>(args.size()), 0, hasMessageHandler(L) ? kMessageHandlerSlot : 0);
    if (status != LUA_OK) {
        printCallError(L, status, site);
        _lastCallFailed = true;
    }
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
    setGlobal(globalName);
}

void LuaScript::registerClass(const char* metatableName, const luaL_Reg* functions) {
    luaL_newmetatable(_luaState, metatableName);
    lua_pushvalue(_luaState, -1);
    lua_setfield(_luaState, -2, "__index");
    luaL_setfuncs(_luaState, functions, 0);
}

void LuaScript::setGlobal(const char* name) {
    // Raw: the engine's own globals are installed whatever metamethods the script gave its
    // global table (a strict mode whose "__newindex" raises must not cost it the interface).
    lua_pushglobaltable(_luaState);   // value, globals
    lua_insert(_luaState, -2);        // globals, value
    lua_pushstring(_luaState, name);  // globals, value, name
    lua_insert(_luaState, -2);        // globals, name, value
    lua_rawset(_luaState, -3);
    lua_pop(_luaState, 1);
}

void LuaScript::setGlobalTable(const char* name, const char* metatableName) {
    if (lua_istable(_luaState, -1) && metatableName != nullptr && metatableName[0] != '\0') {
        luaL_setmetatable(_luaState, metatableName);
    }
    setGlobal(name);
}

void LuaScript::pushHandle(lua_State* L, GameObject* object) {
    std::uintptr_t handle = object != nullptr ? object->handle() : 0;
    lua_pushlightuserdata(L, reinterpret_cast<void*>(handle));
}

std::vector<std::string> LuaScript::readStrings(lua_State* L) { return readTrailing(L, isScalar, describe); }

std::vector<lua_Number> LuaScript::readNumbers(lua_State* L) {
    return readTrailing(L, isArgumentValue, [](lua_State* S, int i) { return lua_tonumber(S, i); });
}

std::vector<bool> LuaScript::readBools(lua_State* L) {
    return readTrailing(L, isArgumentValue, [](lua_State* S, int i) { return static_cast<bool>(lua_toboolean(S, i)); });
}

std::vector<std::string> LuaScript::readStrings() { return readStrings(_luaState); }
std::vector<lua_Number> LuaScript::readNumbers() { return readNumbers(_luaState); }
std::vector<bool> LuaScript::readBools() { return readBools(_luaState); }

}  // namespace orv
