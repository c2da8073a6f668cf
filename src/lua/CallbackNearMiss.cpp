#include "lua/CallbackNearMiss.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <vector>

#include "lua/NearestNames.h"
#include "lua/ScriptCallbacks.h"

namespace orv {

namespace {

// Lower case, without underscores: "on_Trigger_Enter" -> "ontriggerenter".
std::string folded(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// Typos allowed for a callback name of this length (see the header).
std::size_t typosAllowed(std::size_t length) { return length >= 12 ? 2 : length >= 8 ? 1 : 0; }

}  // namespace

const char* nearMissedCallback(std::string_view defined) {
    if (defined.empty() || defined.front() == '_') return nullptr;
    for (const char* name : callbacks::kEngineCallbacks)
        if (defined == name) return nullptr;
    const std::string mine = folded(defined);
    const char* best = nullptr;
    std::size_t bestDistance = 0;
    for (const char* name : callbacks::kEngineCallbacks) {
        const std::string_view callback(name);
        const std::size_t allowed = typosAllowed(callback.size());
        const std::size_t gap = mine.size() > callback.size() ? mine.size() - callback.size() : callback.size() - mine.size();
        if (gap > allowed) continue;
        const std::size_t distance = nameDistance(mine, callback);
        if (distance <= allowed && (best == nullptr || distance < bestDistance)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

void warnNearMissedCallbacks(lua_State* L, const std::string& scriptName) {
    if (!lua_checkstack(L, 3)) return;
    std::vector<std::pair<std::string, const char*>> misses;
    // A raw walk of the global table: next() neither allocates nor runs a metamethod, and a string
    // key is read as it is (never converted in place, which would confuse the walk).
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION) {
                size_t length = 0;
                const char* key = lua_tolstring(L, -2, &length);
                const std::string_view name(key, length);
                if (const char* callback = nearMissedCallback(name)) misses.emplace_back(std::string(name), callback);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // The table's order is the hash's: sorted, the lines are the same in every run.
    std::sort(misses.begin(), misses.end());
    for (const auto& [name, callback] : misses)
        std::cerr << "Script \"" << scriptName << "\" defines \"" << name
                  << "\", which the engine never calls: did you mean \"" << callback << "\"?" << std::endl;
}

}  // namespace orv
