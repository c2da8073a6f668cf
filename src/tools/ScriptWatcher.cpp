#include "tools/ScriptWatcher.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "LuaScript.h"
#include "components/LuaComponent.h"
#include "tools/AssetWatcher.h"
#include "tools/SceneWatcher.h"

namespace orv::ScriptWatcher {

namespace {

namespace fs = std::filesystem;

bool watching = false;

struct Stamp {
    fs::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
};

// The last seen stamp of every script file in use, by path.
std::map<std::string, Stamp> seen;

bool stampOf(const std::string& path, Stamp& stamp) {
    std::error_code ec;
    stamp.time = fs::last_write_time(path, ec);
    if (ec) return false;
    stamp.size = fs::file_size(path, ec);
    return !ec;
}

std::string pathOf(const LuaComponent& component) { return "lua/components/" + component._scriptName; }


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

}  // namespace

void enable() { watching = true; }
bool enabled() { return watching; }

bool reload(LuaComponent& component) {
    lua_State* L = component.script().state();
    int top = lua_gettop(L);
    if (!lua_checkstack(L, 12)) return false;
    std::string path = pathOf(component);
    int status = LuaScript::loadFile(L, path);
    if (status != LUA_OK) {
        LuaScript::printLoadError(L, status, path);
        lua_settop(L, top);
        return false;
    }
    pushFunctionGlobals(L);
    lua_insert(L, -2);  // the saved functions below the chunk
    status = lua_pcall(L, 0, 0, 0);
    if (status != LUA_OK) {
        LuaScript::printCallError(L, status);
        lua_pop(L, 1);
        restoreFunctionGlobals(L);
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    return true;
}

void reloadChanged() {
    if (!watching) return;
    SceneWatcher::reloadChanged();
    AssetWatcher::reloadChanged();
    // Components by file; a file used by several components is looked at once.
    std::map<std::string, std::vector<LuaComponent*>> users;
    for (auto& [state, component] : _componentsByState)
        if (component != nullptr && !component->_scriptName.empty()) users[pathOf(*component)].push_back(component);
    for (auto& [path, components] : users) {
        Stamp now;
        if (!stampOf(path, now)) continue;  // being replaced, or gone: look again next frame
        auto [it, first] = seen.try_emplace(path, now);
        if (first || it->second == now) continue;
        it->second = now;
        // One line per file: a component whose chunk fails has printed its error instead.
        bool anyReloaded = false;
        for (LuaComponent* component : components)
            if (reload(*component)) anyReloaded = true;
        if (anyReloaded) std::cout << "Reloaded script: " << components.front()->_scriptName << std::endl;
    }
}

}  // namespace orv::ScriptWatcher
