#pragma once
// A script that defines "fixedUpdate" or "onTriggerEnter" gets no call: the engine calls
// "fixedupdate" and "ontriggerenter", and a name it does not find is skipped without a word. When
// a script component starts, each function of its globals whose name is a near miss of a callback
// name is said once, on standard error.
#include <lua.hpp>
#include <string>
#include <string_view>

namespace orv {

// The callback the engine calls whose name `defined` nearly is, or null: the same name but for
// letter case or underscores ("Update", "on_trigger_enter"), or, for the longer names, a typo or
// two ("fixedupdte", "oncolisionenter": 1 for names of 8 to 11 letters, 2 from 12 on). Short names
// ("start", "update", "init") count only with case or underscores: "updates" or "restart" are
// ordinary helper functions. A name the engine calls, and a name beginning with "_", is never
// a near miss.
const char* nearMissedCallback(std::string_view defined);

// Writes one line to standard error for each global function of the state whose name is a near
// miss, in name order:
//   Script "player.lua" defines "fixedUpdate", which the engine never calls: did you mean "fixedupdate"?
// Reads the global table raw (no metamethods run) and leaves the stack as it was.
void warnNearMissedCallbacks(lua_State* L, const std::string& scriptName);

}  // namespace orv
