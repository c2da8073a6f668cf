// Gamepads end to end: these machines have no joystick device, so the pads are fed to the engine's
// device layer through the file ORV_GAMEPAD_FEED names, and a script reads them with the "gamepad"
// library in every fixed step. The test changes the pads step by step, each time once the game has
// said it saw the change before: connection and loss (with their console lines), buttons by name
// and number, sticks and triggers with their dead zones, a pad of unknown layout, a bad feed line,
// focus loss (nothing is read), and the recording of it all replayed without the feed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "XWindow.h"

using namespace orv::test;

namespace {

const char* kPadScript = R"LUA(
local steps, last, focus = 0, nil, nil
local function b(v) return v and "1" or "0" end
local function f(v) return string.format("%.3f", v) end
function start()
  try("misspelt", gamepad.down, 0, "souht")
  try("no arguments", gamepad.pressed)
  try("one argument", gamepad.axis, 0)
  try("no such axis", gamepad.axis, 0, "leftz")
  show("far pads", gamepad.connected(99), gamepad.connected(-1), gamepad.pressed(9, "south"), gamepad.name(3),
    gamepad.axis(0, 99), gamepad.first())
  print("[pad] ready")
end
function fixedupdate()
  steps = steps + 1
  if util.hasFocus() ~= focus then focus = util.hasFocus(); print("[pad] focus " .. tostring(focus)) end
  if not focus and steps % 30 == 0 then print("[pad] tick") end
  for i = 0, 1 do
    for _, name in ipairs({"south", "start", "dpleft", "righttrigger"}) do
      if gamepad.down(i, name) then print("[pad] down " .. i .. " " .. name) end
      if gamepad.up(i, name) then print("[pad] up " .. i .. " " .. name) end
    end
    for n = 0, 3 do
      if gamepad.down(i, n) then print("[pad] down " .. i .. " #" .. n) end
      if gamepad.up(i, n) then print("[pad] up " .. i .. " #" .. n) end
    end
  end
  local s = table.concat({"first", tostring(gamepad.first()),
    "p0", b(gamepad.connected(0)), b(gamepad.known(0)), tostring(gamepad.name(0)),
    b(gamepad.pressed(0, "south")), b(gamepad.pressed(0, "righttrigger")), b(gamepad.pressed(0, "dpleft")),
    b(gamepad.pressed(0, 0)), f(gamepad.axis(0, "leftx")), f(gamepad.axis(0, "lefty")), f(gamepad.axis(0, "rightx")),
    f(gamepad.axis(0, "lefttrigger")), f(gamepad.axis(0, "righttrigger")), f(gamepad.axis(0, 0)),
    "p1", b(gamepad.connected(1)), b(gamepad.known(1)), b(gamepad.pressed(1, "south")), b(gamepad.pressed(1, 2)),
    f(gamepad:axis(1, 0)), f(gamepad:axis(1, "leftx"))}, " ")
  if s ~= last then print("[pad] " .. s); last = s end
  if gamepad.down(0, "start") then print("[pad] end"); util.exitGame() end
end
)LUA";

const char* kXbox = "045e:028e 11 X,Y,Z,R,U,V,PovX,PovY";

void writeFeed(const std::string& path, const std::string& text) {
    std::ofstream(path + ".tmp") << text;
    std::filesystem::rename(path + ".tmp", path);
}

// The lines from `from` on; and whether one equal to `line` is among them.
bool hasLineAfter(const std::string& out, size_t from, const std::string& line) {
    for (const std::string& l : linesOf(out.substr(std::min(from, out.size()))))
        if (l == line) return true;
    return false;
}

std::vector<std::string> withoutFeedLines(const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& l : linesOf(out))
        if (l.rfind("Gamepad feed ", 0) != 0) lines.push_back(l);
    return lines;
}

}  // namespace

TEST(Gamepad, FedPadsReachTheScriptAndTheRecordingReplaysThem) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    GameFolder game;
    game.scene(R"LUA(function init() local o = gameObject.new(); o:setName("Pad"); o:addComponent("lua", "pad.lua") end)LUA");
    game.component("pad.lua", std::string(kShow) + kPadScript);
    const std::string feed = game.path() + "/pads.txt", recording = game.path() + "/pads.rec";
    const std::string display_ = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null ";
    const std::string out = game.path() + "/live";
    std::future<EngineRun> live = std::async(std::launch::async, [&] {
        return runOrv(game.path(), "--record " + shellQuoted(recording), out, 90,
                      display_ + "ORV_GAMEPAD_FEED=" + shellQuoted(feed));
    });
    const std::string outFile = out + ".out";
    auto waitFor = [&](const std::string& line, size_t from) {
        size_t at = waitForLine(outFile, line, from, 60);
        EXPECT_NE(at, std::string::npos) << "waited for: " << line << "\n" << readText(outFile);
        return at;
    };

    // No feed file yet: no pad.
    size_t at = waitFor("[pad] ready", 0);
    ASSERT_NE(at, std::string::npos);
    at = waitFor("[pad] first nil p0 0 0 nil 0 0 0 0 0.000 0.000 0.000 0.000 0.000 0.000 p1 0 0 0 0 0.000 0.000", 0);
    // Two pads: an Xbox pad (south held, left stick half right, right stick full left, right
    // trigger pulled, d-pad left) and a pad of unknown layout (button 2 held, axis X full left).
    writeFeed(feed, std::string("0 ") + kXbox + " 0 X=50,Y=10,U=-100,Z=-100,R=100,PovX=-100 Microsoft X-Box 360 pad\n" +
                        "1 1234:abcd 4 X,Y 2 X=-100,Y=20 Cheap Stick\n");
    at = waitFor("[pad] down 0 south", at);
    at = waitFor("[pad] first 0 p0 1 1 Microsoft X-Box 360 pad 1 1 1 1 0.340 0.068 -1.000 0.000 1.000 0.333 "
                 "p1 1 0 0 1 -1.000 0.000", 0);
    // Pad 1 goes, pad 0 lets go of everything; a line the feed cannot read is reported and skipped.
    const size_t beforeLoss = at;
    writeFeed(feed, std::string("9 zz 1 - - - Bad\n0 ") + kXbox + " - Z=-100,R=-100 Microsoft X-Box 360 pad\n");
    at = waitFor("Gamepad 1 lost: Cheap Stick", at);
    waitFor("[pad] first 0 p0 1 1 Microsoft X-Box 360 pad 0 0 0 0 0.000 0.000 0.000 0.000 0.000 0.000 "
            "p1 0 0 0 0 0.000 0.000", beforeLoss);
    waitFor("Gamepad feed " + feed + " line 1 skipped: the slot must be 0 to 7", beforeLoss);

    // Without the focus nothing is read: south held meanwhile is seen only once the focus is back.
    const std::string x = display_ + " timeout 10 xdotool ";
    const std::string window = capture(x + "search --name orvtest | head -1");
    const std::string root = capture(x + "search --maxdepth 0 --name '' | head -1");
    ASSERT_FALSE(window.empty());
    std::system((x + "windowfocus --sync " + root).c_str());
    at = waitFor("[pad] focus false", at);
    writeFeed(feed, std::string("0 ") + kXbox + " 0 Z=-100,R=-100 Microsoft X-Box 360 pad\n");
    const size_t written = readText(outFile).size();
    at = waitFor("[pad] tick", written);
    at = waitFor("[pad] tick", at);
    EXPECT_FALSE(hasLineAfter(readText(outFile), written, "[pad] down 0 south")) << readText(outFile);
    std::system((x + "windowfocus --sync " + window).c_str());
    at = waitFor("[pad] focus true", at);
    at = waitFor("[pad] down 0 south", at);
    // Start ends the run.
    writeFeed(feed, std::string("0 ") + kXbox + " 0,7 Z=-100,R=-100 Microsoft X-Box 360 pad\n");
    EngineRun run = live.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    for (const char* line : {
             "misspelt: false gamepad.down: no button is named \"souht\" (the names: south, east, west, north, "
             "leftshoulder, rightshoulder, back, start, guide, leftstick, rightstick, dpup, dpdown, dpleft, dpright, "
             "lefttrigger, righttrigger)",
             "no arguments: false pressed: needs a pad and a button, found 0 argument(s)",
             "one argument: false axis: needs a pad and an axis, found 1 argument(s)",
             "no such axis: false gamepad.axis: no axis is named \"leftz\" (the names: leftx, lefty, rightx, righty, "
             "lefttrigger, righttrigger)",
             "far pads: false false false nil 0.0 nil",
             "Gamepad 0 connected: Microsoft X-Box 360 pad (045e:028e), buttons and axes by name",
             "Gamepad 1 connected: Cheap Stick (1234:abcd), unknown layout: buttons and axes by number",
             // Named buttons made from axes, and numbered ones, go down and up like the others; a
             // lost pad's held button goes up.
             "[pad] down 0 dpleft", "[pad] down 0 righttrigger", "[pad] down 0 #0", "[pad] down 1 #2",
             "[pad] up 0 south", "[pad] up 0 dpleft", "[pad] up 0 righttrigger", "[pad] up 1 #2",
             "[pad] down 0 start", "[pad] end"})
        EXPECT_TRUE(run.hasLine(line)) << "missing: " << line << "\n" << run.out;
    EXPECT_EQ(run.countLines("Gamepad 0 connected: Microsoft X-Box 360 pad (045e:028e), buttons and axes by name"), 1);
    // A name on a pad of unknown layout reads nothing: pad 1's south never went down.
    EXPECT_FALSE(run.hasLine("[pad] down 1 south")) << run.out;

    // The replay needs no feed: the recording carries the pads.
    EngineRun replay = runOrv(game.path(), "--replay " + shellQuoted(recording) + " --fast", game.path() + "/replay", 90,
                              display_);
    ASSERT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    std::vector<std::string> a = withoutFeedLines(run.out), b = withoutFeedLines(replay.out);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(replay.hasLine("[pad] end"));
}

namespace {

// The last "[pilot]" report of the shipped game: its state, position and view on the floor.
struct Pilot {
    bool found = false;
    std::string state;
    double x = 0, z = 0, fx = 0, fz = 0;
};

Pilot lastPilot(const std::string& out) {
    Pilot p;
    for (const std::string& line : linesOf(out)) {
        if (line.rfind("[pilot] step=", 0) != 0) continue;
        const size_t state = line.find("state="), pos = line.find(" pos="), look = line.find(" look=");
        if (state == std::string::npos || pos == std::string::npos || look == std::string::npos) continue;
        p.found = true;
        p.state = line.substr(state + 6, line.find(' ', state) - state - 6);
        std::sscanf(line.c_str() + pos, " pos=%lf,%lf", &p.x, &p.z);
        std::sscanf(line.c_str() + look, " look=%lf,%lf", &p.fx, &p.fz);
    }
    return p;
}

// Waits (on the game's reports, up to a minute) until the last report satisfies `done`.
template <typename Done>
Pilot waitForPilot(const std::string& outFile, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Pilot p;
    while (std::chrono::steady_clock::now() < deadline) {
        p = lastPilot(readText(outFile));
        if (p.found && done(p)) return p;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the game's reports never showed it; last state " << p.state << "\n" << readText(outFile);
    return p;
}

}  // namespace

// The shipped game with nothing but a pad: start begins, the left stick walks forward, the right
// stick turns the view, start pauses and goes on again.
TEST(Gamepad, TheShippedGamePlaysWithAPad) {
    namespace fs = std::filesystem;
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    // The window is found and closed on the test's own display.
    setenv("DISPLAY", display.name().c_str(), 1);
    GameFolder game;
    const fs::path shipped = fs::path(sourceDir()) / "game", here(game.path());
    game.settings("windowname = \"orvpad\"");
    fs::remove_all(here / "lua" / "components");
    fs::remove(here / "lua" / "scene.lua");
    fs::create_directory_symlink(shipped / "lua" / "components", here / "lua" / "components");
    fs::create_symlink(shipped / "lua" / "scene.lua", here / "lua" / "scene.lua");
    fs::create_symlink(shipped / "lua" / "level.lua", here / "lua" / "level.lua");
    for (const char* folder : {"meshes", "textures", "sounds", "shaders"})
        fs::create_directory_symlink(shipped / folder, here / folder);
    const std::string feed = game.path() + "/pads.txt", out = game.path() + "/run", outFile = out + ".out";
    auto pad = [&](const std::string& held, const std::string& axes) {
        writeFeed(feed, std::string("0 ") + kXbox + " " + held + " Z=-100,R=-100" + axes + " Microsoft X-Box 360 pad\n");
    };
    pad("-", "");
    auto running = std::async(std::launch::async, [&] {
        return runOrv(game.path(), "", out, 180, "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null ORV_GAMEPAD_FEED=" + shellQuoted(feed));
    });
    // However the test ends, the game is asked to close (a failed step does not wait for its timeout).
    struct CloseAtEnd {
        ~CloseAtEnd() {
            if (unsigned long window = findWindow("orvpad", 1.0)) requestClose(window);
        }
    } closeAtEnd;
    ASSERT_NE(waitForLine(outFile, "[game] waiting for a key", 0, 90), std::string::npos) << readText(outFile);
    pad("7", "");
    ASSERT_NE(waitForLine(outFile, "[game] started", 0, 60), std::string::npos) << readText(outFile);
    const Pilot before = waitForPilot(outFile, [](const Pilot& p) { return p.state == "playing"; });
    // Left stick pushed up: forward, along the view.
    pad("-", ",Y=-100");
    waitForPilot(outFile, [&](const Pilot& p) { return (p.x - before.x) * before.fx + (p.z - before.z) * before.fz > 0.5; });
    // Right stick to the right: the view turns.
    pad("-", ",U=100");
    waitForPilot(outFile, [&](const Pilot& p) { return p.fx * before.fx + p.fz * before.fz < std::cos(0.5); });
    // Start pauses, and start again goes on.
    pad("7", "");
    waitForPilot(outFile, [](const Pilot& p) { return p.state == "paused"; });
    // The release must be sampled before the next press: two reports after it, the second from a
    // frame begun after the first was printed, follow fixed steps that read it.
    pad("-", "");
    size_t at = readText(outFile).size();
    for (int report = 0; report < 2 && at != std::string::npos; ++report)
        at = waitForLineStarting(outFile, "[pilot] step=", at, 60);
    ASSERT_NE(at, std::string::npos) << readText(outFile);
    pad("7", "");
    waitForPilot(outFile, [&](const Pilot& p) { return p.state == "playing"; });
    requestClose(findWindow("orvpad"));
    EngineRun run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Lua error"), std::string::npos) << run.out;
}


// The game `orv --new` writes, with a pad: the sticks walk and turn the camera while the crate
// falls and lands (no script error), and back quits.
TEST(Gamepad, TheNewGameTemplatePlaysWithAPad) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    GameFolder elsewhere;
    EngineRun made = runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const std::string feed = elsewhere.path() + "/pads.txt", out = elsewhere.path() + "/run", outFile = out + ".out";
    writeFeed(feed, std::string("0 ") + kXbox + " - Y=-80,U=60,Z=-100,R=-100 Microsoft X-Box 360 pad\n");
    auto running = std::async(std::launch::async, [&] {
        return runOrv(elsewhere.path(), "mygame", out, 120,
                      "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null ORV_GAMEPAD_FEED=" + shellQuoted(feed));
    });
    size_t at = waitForLine(outFile, "[crate] landed in the Zone (1)", 0, 90);
    EXPECT_NE(at, std::string::npos) << readText(outFile);
    // Back quits (written whatever happened, so a failed wait does not leave the game running).
    writeFeed(feed, std::string("0 ") + kXbox + " 6 Z=-100,R=-100 Microsoft X-Box 360 pad\n");
    EngineRun run = running.get();
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("Gamepad 0 connected: Microsoft X-Box 360 pad (045e:028e), buttons and axes by name"));
    EXPECT_EQ(run.out.find("Lua error"), std::string::npos) << run.out;
}

// The feed as an author uses it: named relative to where orv is started (not the game folder),
// missing at first and said so once, said again when it comes, a line without the triggers
// reading them released, and a FIFO put in its place read as no file at all (opening it would
// block the engine where not even SIGTERM ends it).
TEST(Gamepad, TheFeedIsARegularFileNamedFromWhereOrvStarted) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    GameFolder start;
    GameFolder game;
    game.scene(R"LUA(function init() local o = gameObject.new(); o:addComponent("lua", "pad.lua") end)LUA");
    game.component("pad.lua", R"LUA(
local last
function fixedupdate()
  local s = string.format("[pad] %s %.3f %.3f %s %.3f %.3f", tostring(gamepad.connected(0)),
    gamepad.axis(0, "lefttrigger"), gamepad.axis(0, "righttrigger"), tostring(gamepad.pressed(0, "righttrigger")),
    gamepad.axis(0, 2), gamepad.axis(0, 0))
  if s ~= last then print(s); last = s end
  if gamepad.down(0, "start") then util.exitGame() end
end
)LUA");
    // The same name inside the game folder would be found by a lookup relative to it.
    writeFeed(game.path() + "/pads.txt", std::string("0 ") + kXbox + " - X=-100,R=100 Microsoft X-Box 360 pad\n");
    const std::string feed = start.path() + "/pads.txt", out = start.path() + "/run", outFile = out + ".out";
    std::future<EngineRun> running = std::async(std::launch::async, [&] {
        return runOrv(start.path(), shellQuoted(game.path()), out, 90,
                      "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null ORV_GAMEPAD_FEED=pads.txt");
    });
    auto waitFor = [&](const std::string& line, size_t from) {
        size_t at = waitForLine(outFile, line, from, 30);
        EXPECT_NE(at, std::string::npos) << "waited for: " << line << "\n" << readText(outFile);
        return at;
    };
    const std::string missing = "Gamepad feed " + feed + " cannot be read (there is no such file): no pad until it can";
    const std::string back = "Gamepad feed " + feed + " is read again";
    size_t at = waitFor(missing, 0);
    at = waitFor("[pad] false 0.000 0.000 false 0.000 0.000", 0);
    // Neither trigger given: both released (the hat and sticks at 0).
    writeFeed(feed, std::string("0 ") + kXbox + " - X=100 Microsoft X-Box 360 pad\n");
    at = waitFor(back, at);
    at = waitFor("[pad] true 0.000 0.000 false -1.000 1.000", at);
    // Only the right trigger given, pulled.
    writeFeed(feed, std::string("0 ") + kXbox + " - R=100 Microsoft X-Box 360 pad\n");
    at = waitFor("[pad] true 0.000 1.000 true -1.000 0.000", at);
    // A FIFO in the feed's place: no pad, said once, and the engine runs on. It takes the file's
    // place in one rename, so no sampling can find the name missing in between.
    ASSERT_EQ(::mkfifo((feed + ".fifo").c_str(), 0600), 0);
    std::filesystem::rename(feed + ".fifo", feed);
    at = waitFor("Gamepad feed " + feed + " cannot be read (it is not a regular file): no pad until it can", at);
    at = waitFor("[pad] false 0.000 0.000 false 0.000 0.000", at);
    std::filesystem::remove(feed);
    writeFeed(feed, std::string("0 ") + kXbox + " 7 - Microsoft X-Box 360 pad\n");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.countLines(missing), 1) << run.out;
    EXPECT_EQ(run.countLines(back), 2) << run.out;
    // The game folder's file of the same name was never read.
    EXPECT_FALSE(run.hasLine("[pad] true 0.000 1.000 true -1.000 -1.000")) << run.out;
}
