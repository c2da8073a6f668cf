#include "tools/ScriptWatcher.h"

#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ErrorStrip.h"
#include "LuaScript.h"
#include "components/LuaComponent.h"
#include "tools/AssetWatcher.h"
#include "tools/FileStamps.h"
#include "tools/SceneWatcher.h"

namespace orv::ScriptWatcher {

namespace {

bool watching = false;

// The scene script runs in a component of its loader object while the scene starts; it is
// SceneWatcher's to reload, as a whole scene.
constexpr const char* kSceneScript = "../scene.lua";

// The stamps of the component scripts, each taken when the script is first loaded (noteLoading).
FileStamps stamps;

std::string pathOf(const std::string& scriptName) { return "lua/components/" + scriptName; }

bool watched(const std::string& scriptName) { return !scriptName.empty() && scriptName != kSceneScript; }

// Pushes a table holding the state's global functions by name.
void pushFunctionGlobals(lua_State* L) {
    lua_newtable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -5);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Puts back the functions saved by pushFunctionGlobals (the table on top, popped) and removes
// the global functions that the failed chunk added.
void restoreFunctionGlobals(lua_State* L) {
    int saved = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    int globals = lua_gettop(L);
    // Names of new functions first: a table must not gain or lose keys while it is traversed.
    lua_newtable(L);
    int added = lua_gettop(L);
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, globals) != 0) {
        bool fresh = false;
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, -2);
            lua_rawget(L, saved);
            fresh = lua_isnil(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (fresh) {
            lua_pushvalue(L, -1);
            lua_rawseti(L, added, ++count);
        }
    }
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, added, i);
        lua_pushnil(L);
        lua_rawset(L, globals);
    }
    lua_pushnil(L);
    while (lua_next(L, saved) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, globals);
    }
    lua_settop(L, saved - 1);
}

// A user of the file whose state ran the new chunk. The functions it had before stay in its
// state's registry until every user has taken the new version: should one of them fail, the others
// go back to the running version too.
struct Reloaded {
    lua_State* state;
    LuaComponent* component;
    int savedFunctions;
};

// Whether the component still owns the state: a chunk that ran before may have removed it.
bool stillThere(lua_State* state, LuaComponent* component) {
    auto it = _componentsByState.find(state);
    return it != _componentsByState.end() && it->second == component;
}

// Puts back the functions the state had before its chunk ran (and removes those it added).
void putBack(const Reloaded& r) {
    if (!stillThere(r.state, r.component) || !lua_checkstack(r.state, 12)) return;
    int top = lua_gettop(r.state);
    lua_rawgeti(r.state, LUA_REGISTRYINDEX, r.savedFunctions);
    restoreFunctionGlobals(r.state);
    luaL_unref(r.state, LUA_REGISTRYINDEX, r.savedFunctions);
    lua_settop(r.state, top);
}

void forget(const Reloaded& r) {
    if (stillThere(r.state, r.component)) luaL_unref(r.state, LUA_REGISTRYINDEX, r.savedFunctions);
}

void sayFailed(const std::string& scriptName, const char* reason = nullptr) {
    std::cout << "Could not reload script " << scriptName << ", the running version stays"
              << (reason != nullptr ? std::string(": ") + reason : std::string(":")) << std::endl;
}

// Runs the script's chunk again in the state of every component that uses it. All of them take
// the new version, or none does: the first failure is reported once, with its error, and every
// state goes back to the functions it had.
void reloadFile(const std::string& scriptName, const std::vector<std::pair<lua_State*, LuaComponent*>>& users) {
    const std::string path = pathOf(scriptName);
    std::vector<Reloaded> reloaded;
    bool failed = false;
    for (auto [L, component] : users) {
        if (!stillThere(L, component)) continue;
        int top = lua_gettop(L);
        if (!lua_checkstack(L, 12)) {
            sayFailed(scriptName, "its Lua state has no room left");
            failed = true;
            break;
        }
        int status = LuaScript::loadFile(L, path);
        if (status != LUA_OK) {
            // The file is the same for every user: its error is said once.
            sayFailed(scriptName);
            LuaScript::printLoadError(L, status, path);
            lua_settop(L, top);
            failed = true;
            break;
        }
        pushFunctionGlobals(L);
        lua_insert(L, -2);  // the saved functions below the chunk
        status = lua_pcall(L, 0, 0, 0);
        if (status != LUA_OK) {
            sayFailed(scriptName);
            const CallSite chunk{nullptr, nullptr, &path};  // no line of its own: the file, for the error log
            LuaScript::printCallError(L, status, &chunk);
            lua_pop(L, 1);
            restoreFunctionGlobals(L);
            lua_settop(L, top);
            failed = true;
            break;
        }
        // Kept by reference rather than on the stack: a later chunk may call into this state,
        // and an engine call may empty a stack that holds more than it allows.
        int saved = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_settop(L, top);
        reloaded.push_back({L, component, saved});
    }
    for (const Reloaded& r : reloaded) failed ? putBack(r) : forget(r);
    if (!failed && !reloaded.empty()) {
        std::cout << "Reloaded script: " << scriptName << std::endl;
        // The errors shown so far may be mended now; any that remain are noted again as they recur.
        ErrorStrip::dismiss();
    }
}

}  // namespace

void enable() { watching = true; }
bool enabled() { return watching; }

void noteLoading(const std::string& scriptName) {
    if (!watching) return;
    if (scriptName == kSceneScript) SceneWatcher::noteLoading();
    else if (watched(scriptName)) stamps.note(pathOf(scriptName));
}

void reloadChanged() {
    if (!watching) return;
    SceneWatcher::reloadChanged();
    AssetWatcher::reloadChanged();
    // Components by script; a script used by several components is looked at once.
    std::map<std::string, std::vector<std::pair<lua_State*, LuaComponent*>>> users;
    for (auto& [state, component] : _componentsByState)
        if (component != nullptr && watched(component->_scriptName))
            users[component->_scriptName].emplace_back(state, component);
    for (auto& [scriptName, components] : users)
        if (stamps.changed(pathOf(scriptName))) reloadFile(scriptName, components);
}

}  // namespace orv::ScriptWatcher
