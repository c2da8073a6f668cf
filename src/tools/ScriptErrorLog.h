#pragma once
// The most recent Lua errors, kept for the inspector. Lua prefixes an error raised in a script
// with "file:line:", which is split off here.
#include <cstdint>
#include <deque>
#include <string>

namespace orv {

struct ScriptError {
    std::string file;     // empty when the message names no place
    int line = 0;
    std::string message;  // the whole error text
    uint32_t repeats = 1; // the same error again and again (a failing callback) is counted, not kept twice
    uint32_t fixedStep = 0;  // the fixed-step count when it last happened
};

// Notes an error that has been printed.
void noteScriptError(const std::string& message);
// Oldest first; at most kScriptErrorsKept entries.
const std::deque<ScriptError>& recentScriptErrors();
constexpr size_t kScriptErrorsKept = 32;

}  // namespace orv
