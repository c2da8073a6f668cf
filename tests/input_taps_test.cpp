// Short presses at a low frame rate: with frames of about a quarter of a second, a key tapped
// (`xdotool key --delay 0`, press and release sent back to back) and a button clicked (`xdotool click`)
// are seen, down and then up (a press that a sampling happened to find down is held for as many
// samplings as it was found; the exact sampling-by-sampling rule is input_press_latch_test's); a key
// held across frames is seen as before. A recording of such a run replays the same.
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
