// Short presses at a low frame rate: with frames of about a quarter of a second, a key tapped
// (`xdotool key --delay 0`, press and release sent back to back) and a button clicked (`xdotool click`)
// are seen, down and then up (a press that a sampling happened to find down is held for as many
// samplings as it was found; the exact sampling-by-sampling rule is input_press_latch_test's); a key
// held across frames is seen as before. A recording of such a run replays the same.
//
// With frames of 150 ms (some 18 fixed steps each), taps and clicks at a person's pace (down, a
// short pause, up) are seen by "update" as held and by "fixedupdate" as down once and up once.
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"

using namespace orv::test;

namespace {

// Every frame takes at least 0.25 s of processor time in its update; the fixed steps report the
// went-down and went-up flags of Escape, W and the left button with the step that saw them.
const char* kSlow = R"LUA(
local steps, taps, clicks = 0, 0, 0
function start() print("[tap] ready") end
function update()
  local t0 = os.clock()
  while os.clock() - t0 < 0.25 do end
end
function fixedupdate()
  steps = steps + 1
  if keys.down(keys.Escape) then taps = taps + 1; print("[tap] Escape down " .. taps); downAt = steps end
  if keys.up(keys.Escape) then print("[tap] Escape up " .. taps .. " after " .. steps - downAt) end
  if keys.down(keys.W) then print("[tap] W down"); heldFrom = steps end
  if keys.up(keys.W) then print("[tap] W up, held " .. (steps - heldFrom > 1 and "long" or "short")) end
  if mouse.buttonDown(0) then clicks = clicks + 1; print("[tap] left down " .. clicks); clickAt = steps end
  if mouse.buttonUp(0) then
    print("[tap] left up " .. clicks .. " after " .. steps - clickAt)
    if clicks == 2 then util.exitGame() end
  end
end
)LUA";

std::vector<std::string> tapLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[tap] ", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(InputTaps, TapsAndClicksBetweenSlowFramesAreSeenAndReplayed) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
    const std::string x = env + " timeout 10 xdotool ";
    GameFolder game;
    game.scene(R"(function init() gameObject.new():addComponent("lua", "slow.lua") end)");
    game.component("slow.lua", kSlow);
    const std::string recording = game.path() + "/taps.rec", out = game.path() + "/run";
    auto running = std::async(std::launch::async, [&] {
        return runOrv(game.path(), "--record " + shellQuoted(recording), out, 120, env);
    });
    size_t at = waitForLine(out + ".out", "[tap] ready", 0, 60);
    ASSERT_NE(at, std::string::npos) << readText(out + ".out");
    // Each tap once the game has reported the one before.
    for (int i = 1; i <= 3; ++i) {
        std::system((x + "key --delay 0 Escape").c_str());
        at = waitForLineStarting(out + ".out", "[tap] Escape up " + std::to_string(i) + " after ", at, 30);
        EXPECT_NE(at, std::string::npos) << "tap " << i << " was lost\n" << readText(out + ".out");
        if (at == std::string::npos) break;
    }
    // A key held until the game has seen it is held as before: up only once released.
    std::system((x + "keydown w").c_str());
    size_t held = waitForLine(out + ".out", "[tap] W down", 0, 30);
    EXPECT_NE(held, std::string::npos) << readText(out + ".out");
    std::system((x + "keyup w").c_str());
    EXPECT_NE(waitForLine(out + ".out", "[tap] W up, held long", 0, 30), std::string::npos) << readText(out + ".out");
    // Clicks (the mouse lock keeps the pointer over the window's centre).
    for (int i = 1; i <= 2; ++i) {
        std::system((x + "click 1").c_str());
        EXPECT_NE(waitForLineStarting(out + ".out", "[tap] left up " + std::to_string(i) + " after ", 0, 30), std::string::npos)
            << "click " << i << " was lost\n" << readText(out + ".out");
    }
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    EngineRun replay = runOrv(game.path(), "--replay " + shellQuoted(recording) + " --fast", game.path() + "/replay", 120, env);
    ASSERT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_EQ(tapLines(replay.out), tapLines(run.out));
}

namespace {

// Every frame takes at least 0.15 s of processor time in its update. Each probed key or button
// counts its taps in the fixed steps (went down, then went up) and notes whether an update in
// between saw it held; the went-up reports both. Q ends the game.
const char* kSlowFrames = R"LUA(
local probes = {
  {name = "Escape", read = function(f) return keys[f](keys.Escape) end},
  {name = "F1", read = function(f) return keys[f](keys.F1) end},
  {name = "left", read = function(f) return mouse["button" .. f:sub(1, 1):upper() .. f:sub(2)](0) end},
  {name = "right", read = function(f) return mouse["button" .. f:sub(1, 1):upper() .. f:sub(2)](1) end},
}
for _, p in ipairs(probes) do p.taps, p.seen = 0, false end
local steps, stepsInFrame, mostSteps = 0, 0, 0
function start() print("[slow] ready") end
function fixedupdate()
  steps = steps + 1
  stepsInFrame = stepsInFrame + 1
  if keys.down(keys.Q) then print("[slow] at most " .. mostSteps .. " steps in a frame"); util.exitGame() end
  for _, p in ipairs(probes) do
    if p.read("down") then p.taps = p.taps + 1; p.seen = false end
    if p.read("up") then
      print(string.format("[slow] %s %d: %s by update", p.name, p.taps, p.seen and "seen" or "missed"))
    end
  end
end
function update()
  mostSteps = math.max(mostSteps, stepsInFrame)
  stepsInFrame = 0
  for _, p in ipairs(probes) do
    if p.read("pressed") then p.seen = true end
  end
  local t0 = os.clock()
  while os.clock() - t0 < 0.15 do end
end
)LUA";

}  // namespace

TEST(InputTaps, TapsAndClicksAtPersonsPaceAreSeenByUpdateInSlowFrames) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
    const std::string x = env + " timeout 10 xdotool ";
    GameFolder game;
    game.scene(R"(function init() gameObject.new():addComponent("lua", "slow.lua") end)");
    game.component("slow.lua", kSlowFrames);
    const std::string recording = game.path() + "/slow.rec", out = game.path() + "/run";
    auto running = std::async(std::launch::async, [&] {
        return runOrv(game.path(), "--record " + shellQuoted(recording), out, 120, env);
    });
    size_t at = waitForLine(out + ".out", "[slow] ready", 0, 60);
    ASSERT_NE(at, std::string::npos) << readText(out + ".out");
    // Down, a pause shorter than a frame, up; each tap once the game has reported the one before.
    // F1 is the game's key in a run without --inspect. The mouse lock keeps the pointer over the
    // window's centre for the clicks.
    struct Tap {
        const char* probe;
        std::string input;
    } taps[] = {
        {"Escape", "keydown Escape sleep 0.04 keyup Escape"},
        {"F1", "keydown F1 sleep 0.04 keyup F1"},
        {"left", "mousedown 1 sleep 0.04 mouseup 1"},
        {"right", "mousedown 3 sleep 0.04 mouseup 3"},
    };
    for (const Tap& tap : taps) {
        for (int i = 1; i <= 2; ++i) {
            SCOPED_TRACE(std::string(tap.probe) + " tap " + std::to_string(i));
            std::system((x + tap.input).c_str());
            const std::string prefix = "[slow] " + std::string(tap.probe) + " " + std::to_string(i) + ": ";
            at = waitForLineStarting(out + ".out", prefix, at, 30);
            ASSERT_NE(at, std::string::npos) << "the tap was lost to fixedupdate\n" << readText(out + ".out");
        }
    }
    std::system((x + "keydown q sleep 0.04 keyup q").c_str());
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Each tap went down and up once in the fixed steps (two reports per probe, none more), and an
    // update saw it held in between.
    for (const Tap& tap : taps) {
        const std::string probe = "[slow] " + std::string(tap.probe) + " ";
        EXPECT_TRUE(run.hasLine(probe + "1: seen by update")) << run.out;
        EXPECT_TRUE(run.hasLine(probe + "2: seen by update")) << run.out;
        EXPECT_FALSE(run.hasLine(probe + "3: seen by update") || run.hasLine(probe + "3: missed by update")) << run.out;
    }
    // The frames were slow: many fixed steps each.
    int mostSteps = 0;
    for (const std::string& line : linesOf(run.out))
        if (line.rfind("[slow] at most ", 0) == 0) mostSteps = std::stoi(line.substr(15));
    EXPECT_GE(mostSteps, 12) << run.out;

    EngineRun replay = runOrv(game.path(), "--replay " + shellQuoted(recording) + " --fast", game.path() + "/replay", 120, env);
    ASSERT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    auto slowLines = [](const std::string& text) {
        std::vector<std::string> lines;
        for (const std::string& line : linesOf(text))
            if (line.rfind("[slow] ", 0) == 0) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(slowLines(replay.out), slowLines(run.out));
}
