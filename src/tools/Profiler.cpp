#include "tools/Profiler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "platform/Utf8Path.h"

namespace orv::profiler {

#ifndef ORV_NO_PROFILER
bool on = false;
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNames[kSpanCount] = {
    "registration", "reload", "events", "input", "physics", "collision events", "fixed update", "scripts: fixedupdate",
    "update", "scripts: update", "render", "scripts: onrender", "scripts: other", "overlay", "text", "present"};

bool inspecting = false;
bool tracing = false;

struct Open {
    Span span;
    const std::string* script;
    const char* callback;
    Clock::time_point start;
    Clock::duration inner{};  // the time of the spans inside this one
};
std::vector<Open> stack;
std::set<std::string> scriptNames;

// This frame's own time per span and the history of the last frames.
Clock::duration frameOwn[kSpanCount]{};
std::deque<FrameSpans> frames;
constexpr size_t kHistoryFrames = 600;

// Script times of the second being gathered and of the last full one.
std::map<std::string, ScriptTime> gathering;
Clock::duration gatheredFor{};
std::vector<ScriptTime> lastSecond;
Clock::time_point frameStart{};
bool frameStarted = false;

// The trace: events are written as their spans end, at most kTraceLimitBytes of them.
std::ofstream trace;
std::string tracePath;
std::uint64_t traceBytes = 0;
bool traceFull = false;
Clock::time_point traceEpoch{};
std::uint64_t frameNumber = 0;

void updateOn() {
#ifndef ORV_NO_PROFILER
    on = inspecting || tracing;
#endif
}

// Microseconds since the trace started, as the trace's "ts" and "dur" take them.
double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// A JSON string literal (script names are file names, but may hold anything).
void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// One complete ("X") event: a span with its start and length.
void writeEvent(const std::string& name, const char* category, Clock::time_point start, Clock::duration length) {
    if (!tracing || traceFull) return;
    std::string line = ",\n{\"name\":";
    appendQuoted(line, name);
    char rest[160];
    std::snprintf(rest, sizeof rest, ",\"cat\":\"%s\",\"ph\":\"X\",\"ts\":%.3f,\"dur\":%.3f,\"pid\":1,\"tid\":1}", category,
                  micros(start - traceEpoch), micros(length));
    line += rest;
    if (traceBytes + line.size() > kTraceLimitBytes) {
        traceFull = true;
        std::cout << "Profile trace " << tracePath << " is full (" << (kTraceLimitBytes >> 20)
                  << " MiB): later spans are not written" << std::endl;
        return;
    }
    trace << line;
    traceBytes += line.size();
}

}  // namespace

const char* nameOf(Span span) {
    int i = static_cast<int>(span);
    return i >= 0 && i < kSpanCount ? kNames[i] : "?";
}

void begin(Span span, const std::string* script, const char* callback) {
    Clock::time_point now = Clock::now();
    if (!frameStarted) {
        frameStarted = true;
        frameStart = now;
    }
    // The component (and its name) may be gone when its span ends: a script may remove its own
    // component. The span keeps a copy of the name that lives as long as the profiler.
    if (script != nullptr) script = &*scriptNames.insert(*script).first;
    stack.push_back({span, script, callback, now, {}});
}

void end() {
    // Spans opened before profiling was switched on were never pushed; their Scope does not end.
    if (stack.empty()) return;
    Clock::time_point now = Clock::now();
    Open open = stack.back();
    stack.pop_back();
    Clock::duration length = now - open.start, own = length - open.inner;
    frameOwn[static_cast<int>(open.span)] += own;
    if (!stack.empty()) stack.back().inner += length;
    if (open.script != nullptr) {
        ScriptTime& t = gathering[*open.script];
        t.ms += static_cast<float>(std::chrono::duration<double, std::milli>(own).count());
        ++t.calls;
    }
    if (tracing) {
        if (open.script != nullptr)
            writeEvent(std::string(open.callback != nullptr ? open.callback : "callback") + " " + *open.script, "script",
                       open.start, length);
        else
            writeEvent(nameOf(open.span), nameOf(open.span), open.start, length);
    }
}

void endFrame() {
    if (!on && !frameStarted) return;
    Clock::time_point now = Clock::now();
    FrameSpans f;
    for (int i = 0; i < kSpanCount; ++i) {
        f.ms[i] = static_cast<float>(std::chrono::duration<double, std::milli>(frameOwn[i]).count());
        f.total += f.ms[i];
        frameOwn[i] = {};
    }
    frames.push_back(f);
    while (frames.size() > kHistoryFrames) frames.pop_front();

    Clock::duration length = frameStarted ? now - frameStart : Clock::duration{};
    writeEvent("frame " + std::to_string(++frameNumber), "frame", frameStart, length);
    gatheredFor += length;
    if (gatheredFor >= std::chrono::seconds(1)) {
        lastSecond.clear();
        for (auto& [name, t] : gathering) lastSecond.push_back({name, t.ms, t.calls});
        std::sort(lastSecond.begin(), lastSecond.end(), [](const ScriptTime& a, const ScriptTime& b) { return a.ms > b.ms; });
        gathering.clear();
        gatheredFor = {};
    }
    frameStarted = false;
}

void setInspecting(bool value) {
    inspecting = value;
    updateOn();
}

std::string traceHead() {
    return "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n"
           "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"tid\":1,\"args\":{\"name\":\"orv\"}},\n"
           "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":1,\"args\":{\"name\":\"frame loop\"}}";
}

bool openTrace(const std::string& path, std::string& error) {
    trace.open(platform::pathFromUtf8(path), std::ios::binary | std::ios::trunc);  // UTF-8, wide on Windows
    if (!trace) {
        error = "cannot write the profile " + path;
        return false;
    }
    tracePath = path;
    traceEpoch = Clock::now();
    // Metadata first: viewers name the process and thread after them.
    const std::string head = traceHead();
    trace << head;
    traceBytes = head.size();
    tracing = true;
    updateOn();
    return true;
}

void finishTrace() {
    if (!tracing) return;
    trace << "\n]}\n";
    trace.close();
    tracing = false;
    updateOn();
}

const std::deque<FrameSpans>& history() { return frames; }
const std::vector<ScriptTime>& slowestScripts() { return lastSecond; }

}  // namespace orv::profiler
