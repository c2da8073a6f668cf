// The frame profiler's trace (--profile FILE) and the fast replay (--replay FILE --fast): the trace
// is one JSON document in the Chrome trace event format with the frame loop's spans and each
// script callback nested in its phase; a fast replay prints the recorded run's console lines, every
// callback included, while it draws only a few of the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "Json.h"

using namespace orv::test;

namespace {

// A small scene with physics, a lit mesh and one script that reports every callback it gets.
void writeScene(const GameFolder& game, int frames) {
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:addComponent("camera")
  local lamp = gameObject.new(); lamp:setPos(0, 2, 0); lamp:addComponent("light", 1, 1, 1, 10)
  local crate = gameObject.new(); crate:setPos(0, 0, 4)
  crate:addComponent("mesh", "Props/Crate.obj", "Crate/Diffuse.dds", "Crate/Specular.dds", "Crate/Normal.dds")
  local floor = gameObject.new(); floor:setName("Floor"); floor:setPos(0, -1, 4); floor:addComponent("boxcollider", 10, 0.2, 10, 0)
  local ball = gameObject.new(); ball:setName("Ball"); ball:setPos(0, 1, 4); ball:addComponent("spherecollider", 0.3, 1)
  ball:addComponent("lua", "busy.lua")
end
)LUA");
    game.component("busy.lua", R"LUA(
local frame, steps = 0, 0
function fixedupdate()
  steps = steps + 1
  local _, y = parent:getWorldPos()
  print(string.format("[fixed] %d y %.5f", steps, y))
end
function oncollisionenter(other) print("[collision] " .. other:getName() .. " at " .. steps) end
function update()
  frame = frame + 1
  print(string.format("[update] %d dt %.6f", frame, time.deltaTime()))
end
function onrender()
  print("[render] " .. frame)
  if frame == )LUA" + std::to_string(frames) + R"LUA( then util.exitGame() end
end
)LUA");
}

struct Span {
    std::string name;
    double ts, dur;
};

// The complete events of a trace file, after checking that it is one JSON document in the trace
// event format: an object whose "traceEvents" are objects with a name, a phase, a process and a
// thread, and for complete events ("X") a time and a duration in microseconds.
std::vector<Span> readTrace(const std::string& path) {
    std::vector<Span> spans;
    JsonValue doc;
    std::string error;
    const std::string text = readText(path);
    EXPECT_TRUE(parseJson(text, doc, error)) << error << "\n" << text.substr(0, 2000);
    if (doc.kind != JsonValue::Kind::Object || !doc.has("traceEvents")) {
        ADD_FAILURE() << "no traceEvents";
        return spans;
    }
    const JsonValue& events = doc["traceEvents"];
    EXPECT_EQ(events.kind, JsonValue::Kind::Array);
    for (const JsonValue& e : events.items) {
        if (e.kind != JsonValue::Kind::Object) {
            ADD_FAILURE() << "an event that is not an object";
            continue;
        }
        for (const char* key : {"name", "ph", "pid", "tid"}) EXPECT_TRUE(e.has(key)) << key;
        if (!e.has("ph") || e["ph"].text != "X") continue;
        EXPECT_EQ(e["name"].kind, JsonValue::Kind::String);
        EXPECT_EQ(e["ts"].kind, JsonValue::Kind::Number);
        EXPECT_EQ(e["dur"].kind, JsonValue::Kind::Number);
        EXPECT_GE(e["dur"].number, 0.0);
        spans.push_back({e["name"].text, e["ts"].number, e["dur"].number});
    }
    return spans;
}

int count(const std::vector<Span>& spans, const std::string& name) {
    return static_cast<int>(std::count_if(spans.begin(), spans.end(), [&](const Span& s) { return s.name == name; }));
}

// Whether every span named `inner` lies within some span named `outer` (a microsecond of rounding
// allowed at each end).
bool nestedIn(const std::vector<Span>& spans, const std::string& inner, const std::string& outer) {
    for (const Span& s : spans) {
        if (s.name != inner) continue;
        bool inside = std::any_of(spans.begin(), spans.end(), [&](const Span& o) {
            return o.name == outer && o.ts <= s.ts + 0.001 && s.ts + s.dur <= o.ts + o.dur + 0.001;
        });
        if (!inside) return false;
    }
    return true;
}

}  // namespace

TEST(Profile, TraceHoldsTheFrameLoopsSpansAndTheScriptCallbacks) {
    GameFolder game;
    writeScene(game, 40);
    const std::string trace = game.path() + "/trace.json";
    EngineRun run = runOrv(game.path(), "--profile trace.json", game.path() + "/run", 60);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[update] 40 dt"), std::string::npos) << run.out;

    std::vector<Span> spans = readTrace(trace);
    ASSERT_FALSE(spans.empty());
    // One "frame N" span per frame; the phases of the frame loop.
    EXPECT_GE(count(spans, "frame 40"), 1);
    for (const char* phase : {"registration", "events", "physics", "fixed update", "update", "render", "overlay", "present"})
        EXPECT_GE(count(spans, phase), 1) << phase;
    // Every callback of the script, by name, inside the phase that calls it.
    // As many fixed steps as the script saw (how many a frame runs depends on the machine's speed).
    const std::vector<std::string> lines = linesOf(run.out);
    const int fixedSteps = static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("[fixed] ", 0) == 0; }));
    EXPECT_GE(fixedSteps, 1);
    EXPECT_EQ(count(spans, "fixedupdate busy.lua"), fixedSteps);
    EXPECT_EQ(count(spans, "update busy.lua"), 40);
    EXPECT_EQ(count(spans, "onrender busy.lua"), 40);
    EXPECT_EQ(count(spans, "start busy.lua"), 1);
    EXPECT_TRUE(nestedIn(spans, "fixedupdate busy.lua", "fixed update"));
    EXPECT_TRUE(nestedIn(spans, "update busy.lua", "update"));
    EXPECT_TRUE(nestedIn(spans, "onrender busy.lua", "render"));
    EXPECT_TRUE(nestedIn(spans, "collision events", "physics"));
}

// The fast replay runs every recorded frame's logic, "onrender" included, in the recorded order:
// the console lines are those of the recording. Only a few of its frames are drawn and presented.
TEST(Profile, FastReplayKeepsEveryCallbackAndDrawsFewFrames) {
    GameFolder game;
    writeScene(game, 300);
    const std::string recording = game.path() + "/round.rec";
    EngineRun recorded = runOrv(game.path(), "--record round.rec", game.path() + "/recorded", 90);
    ASSERT_FALSE(recorded.timedOut) << recorded.out << recorded.err;
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out << recorded.err;
    ASSERT_NE(recorded.out.find("[render] 300"), std::string::npos) << recorded.out;
    ASSERT_NE(recorded.out.find("[collision] Floor"), std::string::npos) << recorded.out;

    EngineRun fast = runOrv(game.path(), "--replay round.rec --fast --profile fast.json", game.path() + "/fast", 90);
    ASSERT_FALSE(fast.timedOut) << fast.out << fast.err;
    ASSERT_EQ(fast.exitCode, 0) << fast.out << fast.err;
    std::vector<std::string> a = linesOf(recorded.out), b = linesOf(fast.out);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(a.size(), b.size());

    std::vector<Span> spans = readTrace(game.path() + "/fast.json");
    const int frames = static_cast<int>(std::count_if(spans.begin(), spans.end(),
                                                      [](const Span& s) { return s.name.rfind("frame ", 0) == 0; }));
    EXPECT_GE(frames, 300);
    EXPECT_EQ(count(spans, "onrender busy.lua"), 300);
    EXPECT_GE(count(spans, "present"), 1);
    // How many depends on the machine's speed (a drawn frame is followed by undrawn ones for a
    // while of real time); with 300 short frames some are always left undrawn.
    EXPECT_LT(count(spans, "present"), frames) << "a fast replay presents only a few frames";
}
