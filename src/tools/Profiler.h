#pragma once
// The frame profiler: spans of the frame loop's subsystems, timed while the inspector is shown
// (its stacked graph and the slowest scripts) or while --profile writes them to a trace file in
// the Chrome trace event format. Otherwise a span is one load of `on` and one untaken branch.
//
// Spans nest (a script's callback inside the fixed-update walk inside the frame); each span's
// own time is its length minus the spans inside it, so the per-subsystem figures of a frame add
// up to the time the frame's spans cover.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orv::profiler {

enum class Span : uint8_t {
    Registration,       // new objects registered, components started
    Reload,             // --watch looking for changed files and reloading them
    Events,             // window events
    Input,              // keyboard and mouse sampling
    Physics,            // the dynamics world's step
    CollisionEvents,    // collision and trigger events delivered after a step
    FixedUpdate,        // the fixed-update walk (without the scripts in it)
    ScriptFixedUpdate,  // scripts' "fixedupdate"
    Update,             // the update walk (without the scripts in it)
    ScriptUpdate,       // scripts' "update"
    Render,             // the render pass (without the scripts in it)
    ScriptRender,       // scripts' "onrender"
    ScriptOther,        // every other script callback ("start", collisions, messages, ...)
    Overlay,            // the inspector and the rest of the overlay
    Text,               // screen-space text and sprites
    Present,            // presenting the frame
    Count
};
constexpr int kSpanCount = static_cast<int>(Span::Count);
// The name shown in the graph's legend and as the trace event's category ("physics").
const char* nameOf(Span span);

// Whether spans are timed. Built with ORV_NO_PROFILER, the spans are compiled out (for the
// benchmark that compares the frame with and without them).
#ifdef ORV_NO_PROFILER
inline constexpr bool on = false;
#else
extern bool on;
#endif

// Opens and closes a span; only called while `on`. `script` names the script whose callback
// `callback` the span times (both null for the engine's own spans); `callback` must outlive the
// span (the name is copied).
void begin(Span span, const std::string* script, const char* callback);
void end();

class Scope {
public:
    explicit Scope(Span span, const std::string* script = nullptr, const char* callback = nullptr) {
        if (on) {
            begin(span, script, callback);
            _open = true;
        }
    }
    ~Scope() {
        if (_open) end();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool _open = false;
};

// Called by the frame loop after presenting: the frame's own times join the history.
void endFrame();

// The inspector asks for spans while it is shown.
void setInspecting(bool inspecting);
// The text every trace starts with (its metadata), by which `orv --bundle` knows a trace file.
std::string traceHead();
// Starts writing the trace (--profile FILE); false with a reason when the file cannot be written.
bool openTrace(const std::string& path, std::string& error);
// Writes the end of the trace and closes it (nothing when no trace is open).
void finishTrace();
// The trace stops taking events at this size, so a long run cannot fill the disk; the file is
// still closed as valid JSON at the end of the run.
constexpr std::uint64_t kTraceLimitBytes = 64ull << 20;

// History for the inspector: each frame's own time per span, in milliseconds, oldest first.
struct FrameSpans {
    float ms[kSpanCount] = {};
    float total = 0.0f;  // the sum of ms
};
const std::deque<FrameSpans>& history();
// The scripts that took the most time (own time of all their callbacks) over the last full
// second of profiled frames, slowest first.
struct ScriptTime {
    std::string name;
    float ms = 0.0f;
    int calls = 0;
};
const std::vector<ScriptTime>& slowestScripts();

}  // namespace orv::profiler
