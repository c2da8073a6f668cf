#include "tools/ScriptErrorLog.h"

#include <algorithm>
#include <cctype>

#include "Time.h"

namespace orv {

namespace {

std::deque<ScriptError> errors;
uint64_t noted = 0;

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

void noteScriptError(const std::string& message, const ScriptErrorPlace& place) {
    ++noted;
    const std::string callback = place.callback != nullptr ? place.callback : "";
    const std::string script = place.script != nullptr ? *place.script : "";
    // The same error from the same place is one entry, counted, and moves to the end as the
    // latest: two scripts failing in turn every frame are two entries whose counts grow, not a
    // list that the two of them fill.
    auto same = std::find_if(errors.begin(), errors.end(), [&](const ScriptError& e) {
        return e.kind == place.kind && e.message == message && e.callback == callback && e.script == script;
    });
    if (same != errors.end()) {
        ScriptError e = std::move(*same);
        errors.erase(same);
        ++e.repeats;
        e.fixedStep = fixedStepCount;
        errors.push_back(std::move(e));
        return;
    }
    ScriptError e;
    e.kind = place.kind;
    e.message = message;
    e.callback = callback;
    e.script = script;
    if (place.object != nullptr) e.object = *place.object;
    e.fixedStep = fixedStepCount;
    splitPlace(e);
    errors.push_back(std::move(e));
    while (errors.size() > kScriptErrorsKept) errors.pop_front();
}

const std::deque<ScriptError>& recentScriptErrors() { return errors; }

uint64_t scriptErrorsNoted() { return noted; }

}  // namespace orv
