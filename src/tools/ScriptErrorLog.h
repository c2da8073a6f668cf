#pragma once
// The most recent Lua errors, kept for the inspector and the error strip in the window. Lua
// prefixes an error raised in a script with "file:line:", which is split off here.
#include <cstdint>
#include <deque>
#include <string>

namespace orv {

struct ScriptError {
    // What failed: a file that did not load, its top-level code, or a function the engine called.
    enum class Kind { Load, Chunk, Call };
    Kind kind = Kind::Call;
    std::string file;     // empty when the message names no place
    int line = 0;
    std::string message;  // the whole error text
    std::string callback; // the function the engine called ("update", "init", ...), empty when none
    std::string object;   // the name of the script's object, empty when none
    std::string script;   // the script: its name under "lua/components/", or the file loaded
    uint32_t repeats = 1; // the same error again and again (a failing callback) is counted, not kept twice
    uint32_t fixedStep = 0;  // the fixed-step count when it last happened
};

// Where an error came from, besides its message.
struct ScriptErrorPlace {
    ScriptError::Kind kind = ScriptError::Kind::Call;
    const char* callback = nullptr;
    const std::string* object = nullptr;
    const std::string* script = nullptr;
};

// Notes an error that has been printed.
void noteScriptError(const std::string& message, const ScriptErrorPlace& place = {});
// Oldest first (by their last time); at most kScriptErrorsKept entries.
const std::deque<ScriptError>& recentScriptErrors();
constexpr size_t kScriptErrorsKept = 32;
// How many errors were noted in this run, repeats included: a change says the log changed.
uint64_t scriptErrorsNoted();

}  // namespace orv
