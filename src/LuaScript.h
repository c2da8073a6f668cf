#pragma once
// One Lua 5.3 state running one script file from "lua/", with the value conventions every
// binding uses.
#include <iterator>
#include <lua.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/ScriptCallbacks.h"

namespace orv {

class GameObject;

// Where a failing call came from, named in the line that follows its error block. Built for every
// call but read only when one fails, so it holds pointers, not copies.
struct CallSite {
    const char* callback = nullptr;       // the Lua function called ("update", "ontriggerenter", ...)
    const std::string* object = nullptr;  // the name of the script's object, null without one
    const std::string* script = nullptr;  // the script's name under "lua/components/"
};

class LuaScript {
public:
    // Opens a state with the standard libraries, loads "lua/" + path and runs its chunk.
    // Load and run errors are printed; the state stays usable either way.
    explicit LuaScript(const std::string& path);

    // What the state's package.path starts with, before Lua's standard search path: the game's
    // own modules, required by name ("name" for "lua/name.lua" or "lua/name/init.lua").
    static constexpr const char* kGameModulePath = "lua/?.lua;lua/?/init.lua;";
    ~LuaScript();

    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    lua_State* state() const { return _luaState; }
    // Whether the file did not load or its top-level code raised (its error block was printed).
    bool chunkFailed() const { return _chunkFailed; }
    // Whether the last callGlobal printed an error block (a missing function is no failure).
    bool lastCallFailed() const { return _lastCallFailed; }

    // Pushes the global and returns its text form ("" when it has none); the value stays pushed.
    std::string getGlobalString(const std::string& name);
    // The global's truth when it is a boolean, else nothing. Leaves the stack as it was.
    std::optional<bool> readGlobalFlag(const std::string& name);
    // The global's text form, or nothing when it is nil or has no text form. Leaves the stack as it was.
    std::optional<std::string> readGlobalText(const std::string& name);
    // The Lua type name of the global ("nil" when it is not defined). Leaves the stack as it was.
    std::string globalTypeName(const std::string& name);

    // Calls a global function with string arguments in protected mode; a missing function is
    // silently skipped. Drains trailing scalars from the stack and returns their text forms.
    std::vector<std::string> callGlobal(const std::string& name, const std::vector<std::string>& args = {},
                                        const CallSite* site = nullptr);

    // Pushes an object's handle as a light userdata without touching metatables (0 for null).
    static void pushHandle(lua_State* L, GameObject* object);
    // Pushes an object handle (light userdata) and gives it the named metatable.
    void pushObject(GameObject* object, const char* metatable = "orv.gameObject");
    // Creates a table of the functions and stores it as a global (raw).
    void registerLibrary(const luaL_Reg* functions, const char* globalName);
    // Creates (or fetches) a metatable that is its own __index, adds the functions, leaves it pushed.
    void registerClass(const char* metatableName, const luaL_Reg* functions);
    // Pops the top value into a global (a raw set: the global table's metamethods are not asked).
    void setGlobal(const char* name);
    // Gives a table on top the named metatable (if any) and pops it into a global (raw).
    void setGlobalTable(const char* name, const char* metatableName);

    // The argument readers: take trailing values from the top of the stack, last argument first,
    // stopping at nil, a function, a light userdata or a table. Numbers stay doubles: bindings
    // narrow them to float or truncate them to integers themselves. The number reader reads a
    // value without a number form (text like "abc", a boolean, a full userdata, a thread) as 0, the
    // flag reader reads it as true; the string reader ends the list at the values without a text
    // form (booleans, full userdata, threads).
    std::vector<std::string> readStrings();
    std::vector<lua_Number> readNumbers();
    std::vector<bool> readBools();

    // The same readers on a raw state, for bindings that have no LuaScript at hand.
    static std::vector<std::string> readStrings(lua_State* L);
    static std::vector<lua_Number> readNumbers(lua_State* L);
    static std::vector<bool> readBools(lua_State* L);

    // Pushes a global without metamethods: a script that gives its globals a raising __index
    // ("strict mode") must not make the engine's lookups throw outside a protected call. The
    // lookup runs protected; when it raises (a finaliser failing in the collection step it
    // triggers), the call-error block is printed, nil is pushed and the result is false.
    static bool pushGlobal(lua_State* L, const char* name);

    // Runs body as a Lua C function in protected mode, with context as its one argument (a light
    // userdata), keeping `results` of its results. Every engine step that may raise a Lua error
    // (a metamethod, a finaliser run by a collection step, an allocation failure) runs this way.
    // Returns the Lua status (the error value is then on top), or kNoRoom, with nothing pushed,
    // when the stack cannot grow.
    static int runProtected(lua_State* L, lua_CFunction body, void* context, int results = 0);
    static constexpr int kNoRoom = -1;
    // Pushes the texts as strings, protected. On failure the call-error block is printed (the
    // error value stays on top) and the result is false.
    static bool pushTexts(lua_State* L, const std::vector<std::string>& texts);

    // Prints the call-error block for the error value on top of the stack. When the failed call
    // ran with the message handler (below), a line naming the call site and the Lua traceback,
    // indented, follow the block.
    static void printCallError(lua_State* L, int status, const CallSite* site = nullptr);

    // The bottom of a script component's stack is the engine's, put there once
    // (installEngineSlots) and never removed. First the names of the callbacks the engine calls
    // every frame ("update", "fixedupdate", "onrender", in that order from kCallbackNameSlot):
    // those look their function up with a raw read of the global table by the string already
    // there, with no string to find for the name. Then the message handler that records the
    // traceback of a failing call, so a protected call names it at no cost:
    // lua_pcall(L, n, r, kMessageHandlerSlot). The handler leaves the error value as it is. It
    // comes last: what drops trailing strings and numbers from a stack stops at it.
    static constexpr int kCallbackNameSlot = 1;
    static constexpr const char* kSlotNames[] = {callbacks::kUpdate, callbacks::kFixedUpdate, callbacks::kOnRender};
    static constexpr int kMessageHandlerSlot = kCallbackNameSlot + int(std::size(kSlotNames));
    static constexpr int kEngineSlots = kMessageHandlerSlot;
    // The slot holding a callback's name, or 0 for a name not kept there.
    static constexpr int callbackNameSlot(std::string_view name) {
        for (int i = 0; i < int(std::size(kSlotNames)); ++i)
            if (name == kSlotNames[i]) return kCallbackNameSlot + i;
        return 0;
    }
    static void installEngineSlots(lua_State* L);
    static bool hasMessageHandler(lua_State* L);
    // Whether the names are in place too (installEngineSlots had the memory for them).
    static bool hasEngineSlots(lua_State* L);
    // Values on the stack as the error blocks count them (the engine's slots left out).
    static int stackCount(lua_State* L);
    // Prints the load-error block of a file that did not load (its message on top of the stack).
    static void printLoadError(lua_State* L, int status, const std::string& fileName);
    // luaL_loadfile for a file that exists as a readable regular file. Anything else (a folder,
    // a FIFO or device, which would block the read for ever) fails like a missing file: status
    // LUA_ERRFILE with "cannot open NAME: not a readable regular file" pushed.
    static int loadFile(lua_State* L, const std::string& fileName);
    // Text form of any value without calling metamethods (safe outside protected mode).
    static std::string describe(lua_State* L, int index);

private:
    lua_State* _luaState = nullptr;
    bool _chunkFailed = false;
    bool _lastCallFailed = false;
};

}  // namespace orv
