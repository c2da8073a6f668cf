// Runs that end from outside the game: Ctrl+C (SIGINT) and SIGTERM end the run as closing the
// window does, with exit codes 130 and 143; the window destroyed by another client, or the X
// display gone, end it the same way with exit code 0, never through Xlib's exit code 1. In each
// case a recording is finished and replays. A run killed outright leaves a recording of its whole
// frames, which replays up to where it stops with one line saying so.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "XWindow.h"

using namespace orv::test;

namespace {

// Counts fixed steps with a falling ball and prints its place every 30 steps, and its process id
// once (so that the test can signal the engine itself, not the shell around it).
const char* kCounter = R"LUA(
local n = 0
function start()
  local f = io.open("/proc/self/stat"); local pid = f:read("n"); f:close()
  print("[count] pid " .. pid)
end
function fixedupdate()
  n = n + 1
  if n % 30 == 0 then
    local x, y, z = gameObject.find("Ball"):getWorldPos()
    print(string.format("[count] %d ball %.5f", n, y))
  end
end
)LUA";

void makeGame(const GameFolder& game, const std::string& windowName) {
    game.settings("windowname = \"" + windowName + "\"");
    game.scene(R"(function init()
  local ball = gameObject.new(); ball:setName("Ball"); ball:setPos(0, 50, 0)
  ball:addComponent("spherecollider", 0.3, 1)
  gameObject.new():addComponent("lua", "count.lua")
end)");
    game.component("count.lua", kCounter);
}

// The lines a game script printed ("[count] ..."), in order, without the process id.
std::vector<std::string> countLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : linesOf(text))
        if (line.rfind("[count] ", 0) == 0 && line.rfind("[count] pid", 0) != 0) out.push_back(line);
    return out;
}

int pidOf(const std::string& outFile) {
    for (const std::string& line : linesOf(readText(outFile)))
        if (line.rfind("[count] pid ", 0) == 0) return std::stoi(line.substr(12));
    return 0;
}

// The process a signal must reach. Under Wine the script's process id is Windows' own: the signal
// goes to the Unix process running the engine, whose command line Wine shows as the .exe's with
// its arguments. ("[.]" keeps the pattern from matching the shell that runs pgrep.)
int enginePid(const std::string& outFile, const std::string& recording) {
    if (!underWine()) return pidOf(outFile);
    FILE* found = popen(("pgrep -n -f " + shellQuoted("[.]exe --record " + recording)).c_str(), "r");
    if (found == nullptr) return 0;
    int pid = 0;
    if (std::fscanf(found, "%d", &pid) != 1) pid = 0;
    pclose(found);
    return pid;
}

struct Ended {
    EngineRun run;
    EngineRun replay;
};

// Runs the game under --record until it has printed `waitFor`, ends it with `end`, then replays
// the recording as fast as it goes.
template <typename End>
Ended recordAndEnd(const std::string& windowName, const std::string& waitFor, End end) {
    Ended e;
    std::optional<PrivateDisplay> display(std::in_place);
    EXPECT_TRUE(display->ok()) << "could not start Xvfb";
    const std::string env = "DISPLAY=" + display->name() + " ALSOFT_DRIVERS=null";
    GameFolder game;
    makeGame(game, windowName);
    const std::string recording = game.path() + "/run.rec", out = game.path() + "/run";
    auto running = std::async(std::launch::async, [&] {
        return runOrv(game.path(), "--record " + shellQuoted(recording), out, 90, env);
    });
    size_t at = waitForLineStarting(out + ".out", waitFor, 0, 60);
    EXPECT_NE(at, std::string::npos) << readText(out + ".out");
    if (at != std::string::npos) end(display, enginePid(out + ".out", recording));
    e.run = running.get();
    // The replay has a display of its own (the one above may be gone).
    PrivateDisplay replayDisplay;
    e.replay = runOrv(game.path(), "--replay " + shellQuoted(recording) + " --fast", game.path() + "/replay", 90,
                      "DISPLAY=" + replayDisplay.name() + " ALSOFT_DRIVERS=null");
    return e;
}

}  // namespace

TEST(RunEnd, SignalsEndTheRunAsAClosedWindowDoes) {
    struct Case {
        int signal;
        int exitCode;
        const char* line;
    } cases[] = {{SIGINT, 130, "Interrupted (SIGINT): ending the run"},
                 {SIGTERM, 143, "Terminated (SIGTERM): ending the run"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Windows has no SIGTERM: Wine ends a program at once on it. Its counterpart there, the
        // console window's close, is not something Wine can send here.
        if (underWine() && c.signal == SIGTERM) continue;
        Ended e = recordAndEnd("orvsignal", "[count] 90 ball", [&](auto&, int pid) {
            ASSERT_GT(pid, 0);
            kill(pid, c.signal);
        });
        EXPECT_FALSE(e.run.timedOut) << e.run.out << e.run.err;
        EXPECT_EQ(e.run.exitCode, c.exitCode) << e.run.out << e.run.err;
        EXPECT_EQ(e.run.countLines(c.line), 1) << e.run.out;
        // The recording was finished: it replays whole, to the frame the signal ended.
        EXPECT_EQ(e.replay.exitCode, 0) << e.replay.out << e.replay.err;
        EXPECT_EQ(e.replay.out.find("ended early"), std::string::npos) << e.replay.out;
        EXPECT_EQ(countLines(e.replay.out), countLines(e.run.out));
    }
}

TEST(RunEnd, WindowDestroyedFromOutsideEndsTheRunNormally) {
    Ended e = recordAndEnd("orvwindowclose", "[count] 90 ball", [&](auto& display, int) {
        unsigned long window = 0;
        std::string env = "DISPLAY=" + display->name();
        std::string id = capture(env + " timeout 10 xdotool search --name '^orvwindowclose'");
        std::istringstream(id) >> window;
        ASSERT_NE(window, 0u);
        std::system((env + " timeout 10 xdotool windowclose " + std::to_string(window)).c_str());
    });
    EXPECT_FALSE(e.run.timedOut) << e.run.out << e.run.err;
    EXPECT_EQ(e.run.exitCode, 0) << e.run.out << e.run.err;
    EXPECT_EQ(e.run.countLines("The window was destroyed from outside: ending the run"), 1) << e.run.out;
    EXPECT_EQ(e.replay.exitCode, 0) << e.replay.out << e.replay.err;
    EXPECT_EQ(countLines(e.replay.out), countLines(e.run.out));
}

TEST(RunEnd, LostDisplayEndsTheRunNormally) {
    Ended e = recordAndEnd("orvdisplaylost", "[count] 90 ball", [&](auto& display, int) { display.reset(); });
    EXPECT_FALSE(e.run.timedOut) << e.run.out << e.run.err;
    EXPECT_EQ(e.run.exitCode, 0) << e.run.out << e.run.err;
    EXPECT_EQ(e.run.countLines("The connection to the X display was lost: ending the run"), 1) << e.run.out;
    EXPECT_EQ(e.replay.exitCode, 0) << e.replay.out << e.replay.err;
    EXPECT_EQ(countLines(e.replay.out), countLines(e.run.out));
}

// Killed outright, the run leaves every frame it finished in the file, and no end marker.
TEST(RunEnd, RecordingOfAKilledRunReplaysItsWholeFrames) {
    Ended e = recordAndEnd("orvkilled", "[count] 240 ball", [&](auto&, int pid) {
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
    });
    EXPECT_EQ(e.run.exitCode, 137);
    ASSERT_EQ(e.replay.exitCode, 0) << e.replay.out << e.replay.err;
    std::vector<std::string> lines = linesOf(e.replay.out);
    int early = 0;
    for (const std::string& line : lines)
        if (line.rfind("Replaying a recording that ended early: it stops after frame ", 0) == 0 &&
            line.find(" without its end marker") != std::string::npos)
            ++early;
    EXPECT_EQ(early, 1) << e.replay.out;
    EXPECT_TRUE(e.replay.hasLine("Replay finished: the recording has no more frames")) << e.replay.out;
    // The replay shows what the run showed up to where the file stops. A frame runs at most 24
    // fixed steps, so the frame that printed step 210 had ended, and was in the file, before the
    // one that printed step 240 began: the replay reaches at least step 210.
    std::vector<std::string> recorded = countLines(e.run.out), replayed = countLines(e.replay.out);
    ASSERT_LE(replayed.size(), recorded.size());
    for (size_t i = 0; i < replayed.size(); ++i) EXPECT_EQ(replayed[i], recorded[i]);
    EXPECT_GE(replayed.size(), 7u) << e.replay.out;
}
