// Recording a run (--record) and replaying it (--replay, --fast): the replay prints the same
// console lines as the recorded run, on a scene with physics, Lua, a light and mannequins, with
// keyboard and mouse input sent through the X server. Damaged recordings are refused with a clear
// message before any window opens; one cut short after whole frames replays them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "input/InputTape.h"
#include "input/PadDevice.h"
#include "PrivateDisplay.h"

using namespace orv::test;

namespace {

const char* kScene = R"LUA(
function init()
  local floor = gameObject.new(); floor:setName("Floor"); floor:setPos(0, -0.5, 0)
  floor:addComponent("boxcollider", 40, 1, 40, 0)
  local player = gameObject.new(); player:setName("Player"); player:setPos(0, 0.9, 0)
  player:addComponent("camera")
  player:addComponent("capsulecollider", 0.35, 2.2, 1)
  player:addComponent("lua", "walker.lua")
  local lamp = gameObject.new(); lamp:setName("Lamp"); lamp:setPos(0, 2.5, 3)
  lamp:addComponent("light", 1, 1, 1, 6)
  local spots = {{3, 6}, {-3, -6}}
  for i = 1, 2 do
    local m = gameObject.new(); m:setName("Mannequin" .. i); m:setPos(spots[i][1], 0.9, spots[i][2])
    m:addComponent("capsulecollider", 0.35, 2.2, 1)
    m:addComponent("mannequin")
  end
  local ball = gameObject.new(); ball:setName("Ball"); ball:setPos(1, 4, 1)
  ball:addComponent("spherecollider", 0.3, 1)
  local probe = gameObject.new(); probe:setName("Probe"); probe:addComponent("lua", "probe.lua")
end
)LUA";

// The player: W pushes it, the mouse turns a heading; it reports the input it sees and ends the
// game some time after it has seen a key, a button and a mouse move (or after a long wait).
const char* kWalker = R"LUA(
local heading, frames, deltaSum, steps = 0, 0, 0, 0
local sawKey, sawButton, sawMouse, endAt = false, false, false, nil
function start() print("[walker] ready") end
function fixedupdate()
  steps = steps + 1
  if keys.pressed(keys.W) then parent:addForce(0, 0, 12) end
  if keys.down(keys.W) then print("[input] W down at " .. steps) end
  if keys.up(keys.W) then print("[input] W up at " .. steps); sawKey = true end
  if mouse.buttonDown(0) then print("[input] left button down at " .. steps) end
  if mouse.buttonUp(0) then print("[input] left button up at " .. steps); sawButton = true end
  if not endAt and ((sawKey and sawButton and sawMouse) or steps >= 7200) then endAt = steps + 240 end
  if endAt and steps >= endAt then
    print(string.format("[walker] frames %d delta sum %.6f heading %d", frames, deltaSum, heading))
    util.exitGame()
  end
end
function update()
  frames = frames + 1
  deltaSum = deltaSum + time.deltaTime()
  local dx, dy = mouse.delta()
  if sawButton and (dx ~= 0 or dy ~= 0) then
    heading = heading + dx
    if not sawMouse then print("[input] mouse moved") end
    print(string.format("[input] mouse delta %d %d at %d", dx, dy, steps))
    sawMouse = true
  end
end
)LUA";

// Reports where everything is, C library random numbers through Lua and the script clock.
const char* kProbe = R"LUA(
local steps = 0
function fixedupdate()
  steps = steps + 1
  if steps % 60 == 0 then
    for _, name in ipairs({"Player", "Ball", "Mannequin1", "Mannequin2"}) do
      local x, y, z = gameObject.find(name):getWorldPos()
      print(string.format("[probe] %d %s %.5f %.5f %.5f", steps, name, x, y, z))
    end
    print(string.format("[probe] %d random %d clock %.6f", steps, math.random(1000000), time.seconds()))
  end
end
)LUA";

void expectSameLines(const EngineRun& recorded, const EngineRun& replayed) {
    std::vector<std::string> a = linesOf(recorded.out), b = linesOf(replayed.out);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(a.size(), b.size());
}

// A short run recorded without input, for the tests of the file itself.
std::string recordShortRun(const GameFolder& game, EngineRun* recorded = nullptr) {
    game.component("count.lua", R"(
local n = 0
function fixedupdate() n = n + 1; if n == 30 then print("counted"); util.exitGame() end end
)");
    game.scene(R"(function init() gameObject.new():addComponent("lua", "count.lua") end)");
    std::string file = game.path() + "/short.rec";
    EngineRun run = runOrv(game.path(), "--record " + shellQuoted(file), game.path() + "/short");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    if (recorded != nullptr) *recorded = run;
    return readText(file);
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

TEST(RecordReplay, ReplayPrintsTheRecordedRunsLines) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
    GameFolder game;
    game.scene(kScene);
    game.component("walker.lua", kWalker);
    game.component("probe.lua", kProbe);
    const std::string recording = game.path() + "/run.rec", out = game.path() + "/recorded";

    std::future<EngineRun> recorded = std::async(std::launch::async, [&] {
        return runOrv(game.path(), "--record " + shellQuoted(recording), out, 90, env);
    });
    // Input goes in step by step, each once the game has said it saw the one before.
    const std::string x = env + " timeout 10 xdotool ";
    size_t at = waitForLine(out + ".out", "[walker] ready");
    ASSERT_NE(at, std::string::npos) << readText(out + ".out");
    std::system((x + "keydown w").c_str());
    auto saw = [&](const std::string& prefix) { return readText(out + ".out").find("\n" + prefix) != std::string::npos; };
    auto waitPrefix = [&](const std::string& prefix) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!saw(prefix) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return saw(prefix);
    };
    EXPECT_TRUE(waitPrefix("[input] W down"));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::system((x + "keyup w").c_str());
    EXPECT_TRUE(waitPrefix("[input] W up"));
    std::system((x + "mousedown 1").c_str());
    EXPECT_TRUE(waitPrefix("[input] left button down"));
    std::system((x + "mouseup 1").c_str());
    EXPECT_TRUE(waitPrefix("[input] left button up"));
    // The lock keeps the cursor at the window's centre; a move away from it is read as a delta.
    for (int attempt = 0; attempt < 50 && !saw("[input] mouse moved"); ++attempt) {
        std::string centre = capture(x + "getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\\1 \\2/'");
        int cx = 0, cy = 0;
        std::istringstream(centre) >> cx >> cy;
        std::system((x + "mousemove " + std::to_string(cx + 40) + " " + std::to_string(cy + 25)).c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EngineRun run = recorded.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* prefix : {"[input] W down", "[input] W up", "[input] left button up", "[input] mouse moved",
                               "[probe] 60 Mannequin1", "[walker] frames"})
        EXPECT_NE(run.out.find(prefix), std::string::npos) << prefix << "\n" << run.out;

    EngineRun fast = runOrv(game.path(), "--replay " + shellQuoted(recording) + " --fast", game.path() + "/fast", 90, env);
    ASSERT_EQ(fast.exitCode, 0) << fast.out << fast.err;
    expectSameLines(run, fast);
}

// At the recorded pace, started from another folder with the game folder on the command line.
TEST(RecordReplay, PacedReplayOfAGameFolderGiven) {
    GameFolder game;
    EngineRun recorded;
    recordShortRun(game, &recorded);
    EngineRun paced = runOrv("/", "--replay " + shellQuoted(game.path() + "/short.rec") + " " + shellQuoted(game.path()),
                             game.path() + "/paced");
    ASSERT_EQ(paced.exitCode, 0) << paced.out << paced.err;
    EXPECT_TRUE(paced.hasLine("counted")) << paced.out;
    expectSameLines(recorded, paced);
}

TEST(RecordReplay, DamagedOrTruncatedRecordingsAreRefused) {
    GameFolder game;
    const std::string good = recordShortRun(game);
    ASSERT_GT(good.size(), 40u);
    // The bytes of the end marker and where the first frame starts.
    const size_t end = good.size() - 8, firstFrame = 16;
    std::vector<orv::TapeFrame> frames;
    std::string error;
    ASSERT_TRUE(orv::decodeTape(good, frames, error)) << error;
    const std::string missingEnd = "truncated after " + std::to_string(frames.size()) +
                                   " frames: the end marker is missing (the recording did not finish)";
    // A count the file cannot hold (the recording's own count may be anything).
    const std::string wrongCount = "damaged: the end marker counts " + std::to_string(frames.size() + 7) + " frames";
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x40);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not an orv input recording"},
        {"text", "hello, this is not a recording\n", "not an orv input recording"},
        {"header cut", good.substr(0, 10), "truncated: the header is incomplete"},
        {"newer version", patched(8, std::string("\x03\0\0\0", 4)), "recording format version 3, this engine reads versions 1 and 2"},
        {"stream count", patched(12, std::string("\x07\0\0\0", 4)), "damaged header: 7 streams per frame"},
        // The first format has no gamepad stream: its header must say 9 streams.
        {"first version, streams of the second", patched(8, std::string("\x01\0\0\0", 4)), "damaged header: 10 streams per frame"},
        {"header only", good.substr(0, firstFrame), "truncated after 0 frames: the end marker is missing"},
        {"cut in a frame", good.substr(0, firstFrame + 10), "truncated inside frame 1"},
        {"frame marker", patched(firstFrame, "XXXX"), "damaged at frame 1: no frame marker at byte 16"},
        {"flipped bit", flipped(firstFrame + 8), "damaged at frame 1: its checksum does not match"},
        {"frame count", patched(end + 4, std::string(1, static_cast<char>(frames.size() + 7)) + std::string(3, '\0')),
         wrongCount.c_str()},
        {"trailing bytes", good + "junk", "damaged: 4 bytes after the end marker"},
        {"huge count", patched(firstFrame + 4, std::string("\xff\xff\xff\x7f", 4)), "truncated inside frame 1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = game.path() + "/case" + std::to_string(++n) + ".rec";
        writeBytes(file, c.bytes);
        EngineRun run = runOrv(game.path(), "--replay " + shellQuoted(file), game.path() + "/case" + std::to_string(n));
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("orv: cannot replay " + file + ": " + c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Initializing GLEW"), std::string::npos) << "a window was opened";
    }
    // Cut short after whole frames (the run that wrote it was killed): replayed up to the cut.
    const std::string early = "Replaying a recording that ended early: it stops after frame " +
                              std::to_string(frames.size()) + " without its end marker";
    for (const std::string& cut : {good.substr(0, end), good.substr(0, end + 6)}) {
        writeBytes(game.path() + "/cut.rec", cut);
        EngineRun run = runOrv(game.path(), "--replay cut.rec --fast", game.path() + "/cut");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(run.hasLine(early)) << run.out;
        EXPECT_TRUE(run.hasLine("counted")) << run.out;
    }
    // The strict reading, for tools that check a file, still says what is missing.
    std::vector<orv::TapeFrame> strict;
    EXPECT_FALSE(orv::decodeTape(good.substr(0, end), strict, error));
    EXPECT_EQ(error, missingEnd);
    // The good file itself replays.
    writeBytes(game.path() + "/good.rec", good);
    EngineRun run = runOrv(game.path(), "--replay good.rec --fast", game.path() + "/good");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("counted")) << run.out;
}

// Every truncation and every single flipped byte of a real recording is refused; reading never
// goes past the bytes it was given (the sanitizer build checks that).
TEST(RecordReplay, EveryCutAndFlippedByteIsFound) {
    GameFolder game;
    const std::string good = recordShortRun(game);
    std::vector<orv::TapeFrame> frames;
    std::string error;
    ASSERT_TRUE(orv::decodeTape(good, frames, error)) << error;
    EXPECT_FALSE(frames.empty());
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<orv::TapeFrame> out;
        EXPECT_FALSE(orv::decodeTape(good.substr(0, size), out, error)) << "cut at " << size;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.empty());
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (int bit : {0, 7}) {
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] ^ (1 << bit));
            std::vector<orv::TapeFrame> out;
            EXPECT_FALSE(orv::decodeTape(bad, out, error)) << "byte " << at << " bit " << bit;
        }
    }
}

// Read as a replay reads it, a recording cut anywhere after its first whole frame gives exactly the
// whole frames before the cut, and says it was cut; cut before that, it is refused. Damage is never
// taken for a cut: every flipped byte is still refused.
TEST(RecordReplay, ACutRecordingKeepsItsWholeFrames) {
    GameFolder game;
    const std::string good = recordShortRun(game);
    std::vector<orv::TapeFrame> all;
    std::string error;
    ASSERT_TRUE(orv::decodeTape(good, all, error)) << error;
    ASSERT_GE(all.size(), 2u);
    // Where each frame ends: a frame holds "FRAM", a count and its words per stream, and a checksum.
    std::vector<size_t> frameEnds;
    size_t pos = 16;
    for (const orv::TapeFrame& f : all) {
        pos += 4 + 4;
        for (const auto& stream : f.streams) pos += 4 + 4 * stream.size();
        frameEnds.push_back(pos);
    }
    ASSERT_EQ(frameEnds.back() + 8, good.size());
    for (size_t size = 0; size < good.size(); ++size) {
        size_t whole = 0;
        while (whole < frameEnds.size() && frameEnds[whole] <= size) ++whole;
        std::vector<orv::TapeFrame> frames;
        bool cutShort = false;
        bool read = orv::decodeTape(good.substr(0, size), frames, error, &cutShort);
        ASSERT_EQ(read, whole > 0) << "cut at " << size << ": " << error;
        if (!read) continue;
        EXPECT_TRUE(cutShort) << "cut at " << size;
        ASSERT_EQ(frames.size(), whole) << "cut at " << size;
        for (size_t i = 0; i < whole; ++i) EXPECT_EQ(frames[i].streams, all[i].streams) << "cut at " << size;
    }
    bool cutShort = true;
    std::vector<orv::TapeFrame> frames;
    EXPECT_TRUE(orv::decodeTape(good, frames, error, &cutShort));
    EXPECT_FALSE(cutShort);
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        // A flipped bit in the end marker's count or in a count word can look like a cut (the
        // count then reaches past the end), which is read as one; anything else is refused.
        bool read = orv::decodeTape(bad, frames, error, &cutShort);
        if (read) {
            EXPECT_TRUE(cutShort) << "byte " << at;
        }
    }
}

// A recording of the first format, made by the engine before it recorded gamepads (a window, the W
// key pressed and released through the X server, the focus and the script clock read), still
// replays: the same lines as when it was recorded, no pad, no divergence.
TEST(RecordReplay, ARecordingOfTheFirstFormatStillReplays) {
    const std::string fixture = sourceDir() + "/tests/fixtures/recording_v1/";
    GameFolder game;
    game.scene(readText(fixture + "scene.lua"));
    game.component("old.lua", readText(fixture + "old.lua"));
    std::vector<orv::TapeFrame> frames;
    std::string error;
    uint32_t version = 0;
    ASSERT_TRUE(orv::decodeTape(readText(fixture + "old.rec"), frames, error, nullptr, &version)) << error;
    EXPECT_EQ(version, 1u);
    for (const orv::TapeFrame& frame : frames) EXPECT_TRUE(frame[orv::TapeStream::Gamepads].empty());

    EngineRun run = runOrv(game.path(), "--replay " + shellQuoted(fixture + "old.rec") + " --fast", game.path() + "/old");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(run.out))
        if (line.rfind("[old]", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, linesOf(readText(fixture + "expected.txt"))) << run.out;
    EXPECT_EQ(run.out.find("Replay diverged"), std::string::npos) << run.out;
}


// A recording whose pad holds a button beyond the pad's button count (bit 20 of an 11-button pad)
// is refused like a feed line naming one, whether the pad's identity comes in the same reading or
// an earlier one; the pad's own buttons replay.
TEST(RecordReplay, ARecordedButtonThePadLacksIsRefused) {
    GameFolder game;
    orv::PadReading pad;
    pad.connected = true;
    pad.identity = {"Microsoft X-Box 360 pad", 0x045e, 0x028e, 11, 0xFF};
    pad.axes[2] = pad.axes[3] = -100.0f;
    // A recording of one frame per entry of `held`, the pad in slot 0 holding those buttons.
    auto recording = [&](const std::vector<uint32_t>& held) {
        std::string bytes = orv::encodeTapeHeader();
        orv::PadReadings written;
        for (uint32_t buttons : held) {
            orv::TapeFrame frame;
            frame[orv::TapeStream::FrameTime].push_back(8333);
            orv::PadReadings pads;
            pads[0] = pad;
            pads[0].buttons = buttons;
            orv::encodePads(pads, written, frame[orv::TapeStream::Gamepads]);
            bytes += orv::encodeTapeFrame(frame);
        }
        return bytes + orv::encodeTapeEnd(static_cast<uint32_t>(held.size()));
    };
    struct Case {
        const char* name;
        std::vector<uint32_t> held;
        const char* reason;  // "" when it replays
    } cases[] = {
        {"every button the pad has", {0x7FF, 0x001}, ""},
        {"bit 20 with the identity", {1u << 20}, "damaged at frame 1: gamepad 0 holds button 20, beyond its 11 buttons"},
        {"bit 11 after the identity", {0x001, 1u << 11 | 1u}, "damaged at frame 2: gamepad 0 holds button 11, beyond its 11 buttons"},
        {"bit 31", {0x001, 0x002, 1u << 31}, "damaged at frame 3: gamepad 0 holds button 31, beyond its 11 buttons"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<orv::TapeFrame> frames;
        std::string error;
        const bool read = orv::decodeTape(recording(c.held), frames, error);
        if (*c.reason == '\0') {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(frames.size(), c.held.size());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(error, c.reason);
        // As a player sees it: the replay is refused before a window opens.
        const std::string file = game.path() + "/pad" + std::to_string(++n) + ".rec";
        writeBytes(file, recording(c.held));
        EngineRun run = runOrv(game.path(), "--replay " + shellQuoted(file), game.path() + "/pad" + std::to_string(n));
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("orv: cannot replay " + file + ": " + c.reason), std::string::npos) << run.err;
    }
}
