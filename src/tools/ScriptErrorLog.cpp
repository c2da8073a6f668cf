#include "tools/ScriptErrorLog.h"

#include <cctype>

#include "Time.h"

namespace orv {

namespace {

std::deque<ScriptError> errors;

// "lua/components/a.lua:12: message" -> file and line; a message without such a prefix keeps both empty.
void splitPlace(ScriptError& e) {
    const std::string& m = e.message;
    for (size_t colon = m.find(':'); colon != std::string::npos; colon = m.find(':', colon + 1)) {
        size_t end = colon + 1;
        while (end < m.size() && std::isdigit(static_cast<unsigned char>(m[end]))) ++end;
        if (end > colon + 1 && end < m.size() && m[end] == ':' && end - colon <= 9) {
            e.file = m.substr(0, colon);
            e.line = std::stoi(m.substr(colon + 1, end - colon - 1));
            return;
        }
    }
}

}  // namespace

void noteScriptError(const std::string& message) {
    if (!errors.empty() && errors.back().message == message) {
        ++errors.back().repeats;
        errors.back().fixedStep = fixedStepCount;
        return;
    }
    ScriptError e;
    e.message = message;
    e.fixedStep = fixedStepCount;
    splitPlace(e);
    errors.push_back(std::move(e));
    while (errors.size() > kScriptErrorsKept) errors.pop_front();
}

const std::deque<ScriptError>& recentScriptErrors() { return errors; }

}  // namespace orv
