// Live reload with --watch: a component script changed while the game runs is reloaded in the
// next frame in its component's state (globals kept, "start" not called again); a reload that
// fails prints the script error and keeps the functions the script had.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>

#include "EngineCommand.h"
#include "GameFolder.h"

using namespace orv::test;

namespace {

// Every version reports once which version runs and how many steps the kept counter has seen;
// later it keeps saying "tick vN" so a test can see which functions are in place.
std::string version(int n) {
    return "version = " + std::to_string(n) + R"(
steps = steps or 0
function start() print("start called") end
function fixedupdate()
  steps = steps + 1
  if reported ~= version then reported = version; print("running v" .. version .. " after " .. (steps > 1 and "more" or "one") .. " steps") end
  if steps % 30 == 0 then print("tick v" .. version) end
end
)";
}

// Replaces the file at once (written beside it, then renamed), as editors do.
void replace(const GameFolder& game, const std::string& name, const std::string& source) {
    std::string path = game.path() + "/lua/components/" + name;
    {
        std::ofstream out(path + ".new", std::ios::binary);
        out << source;
    }
    std::filesystem::rename(path + ".new", path);
}

}  // namespace

TEST(Watch, ChangedScriptsAreReloadedAndFailedReloadsKeepTheOldFunctions) {
    GameFolder game;
    game.component("watched.lua", version(1));
    game.scene(R"(function init() local o = gameObject.new(); o:setName("W"); o:addComponent("lua", "watched.lua") end)");
    const std::string out = game.path() + "/watch", log = out + ".out";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", out, 90); });

    size_t at = waitForLine(log, "running v1 after one steps");
    ASSERT_NE(at, std::string::npos) << readText(log);
    replace(game, "watched.lua", version(2));
    at = waitForLine(log, "Reloaded script: watched.lua", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    // The global counter went on from where it was.
    at = waitForLine(log, "running v2 after more steps", at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    // A chunk that fails half-way: the function it defined before failing is dropped again.
    replace(game, "watched.lua", "function fixedupdate() print('broken') end\nfunction extra() end\nerror('reload failure')\n");
    at = waitForLine(log, "Lua error: 2", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForLine(log, "lua/components/watched.lua:3: reload failure", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForLine(log, "tick v2", at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    // A file that does not even load.
    replace(game, "watched.lua", "function fixedupdate( print('broken') end\n");
    at = waitForLine(log, "Error LUA_ERRSYNTAX loading lua file: lua/components/watched.lua", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForLine(log, "tick v2", at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    // The last version ends the game, seeing that "extra" never came to be.
    replace(game, "watched.lua", R"(
function fixedupdate() print("final: extra is " .. type(extra) .. ", steps kept: " .. tostring(steps ~= nil and steps > 1)); util.exitGame() end
)");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("final: extra is nil, steps kept: true")) << run.out;
    EXPECT_EQ(run.countLines("start called"), 1) << run.out;
    EXPECT_EQ(run.countLines("Reloaded script: watched.lua"), 2) << run.out;
    EXPECT_EQ(run.countLines("broken"), 0) << run.out;
}

TEST(Watch, WithoutTheOptionAChangedScriptIsNotReloaded) {
    GameFolder game;
    // Ends itself once the test has written the file "stop".
    const std::string original = R"(
steps = 0
function fixedupdate()
  steps = steps + 1
  if steps == 1 then print("first step") end
  if steps % 30 == 0 then print("tick") end
  if steps % 10 == 0 then local f = io.open("stop"); if f then f:close(); util.exitGame() end end
end
)";
    game.component("watched.lua", original);
    game.scene(R"(function init() local o = gameObject.new(); o:addComponent("lua", "watched.lua") end)");
    const std::string out = game.path() + "/plain", log = out + ".out";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "", out, 60); });
    size_t at = waitForLine(log, "first step");
    ASSERT_NE(at, std::string::npos) << readText(log);
    replace(game, "watched.lua", "function fixedupdate() print('reloaded') end\n");
    // Frames went on after the change (with --watch the next one would have reloaded it).
    at = waitForLine(log, "tick", readText(log).size());
    at = waitForLine(log, "tick", at);
    EXPECT_NE(at, std::string::npos) << readText(log);
    game.write("stop", "");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.countLines("reloaded"), 0) << run.out;
    EXPECT_EQ(run.out.find("Reloaded script:"), std::string::npos) << run.out;
}

namespace {

// The version in use is told by the function itself (a failed chunk may still have set globals).
std::string sharedVersion1() {
    return R"(
function fixedupdate()
  steps = (steps or 0) + 1
  if steps % 30 == 0 then print("tick v1 " .. parent:getName()) end
end
)";
}

// Waits for a tick of the first version from both users after `from`; returns the later position.
size_t waitForBothTicks(const std::string& log, size_t from) {
    size_t a = waitForLine(log, "tick v1 A", from);
    size_t b = waitForLine(log, "tick v1 B", from);
    if (a == std::string::npos || b == std::string::npos) return std::string::npos;
    return std::max(a, b);
}

}  // namespace

// A script used by two components: a save that fails says so once, with the error once, and both
// keep the running version, also when the chunk failed only in the second of them.
TEST(Watch, AFailedReloadIsSaidOnceAndEveryUserKeepsTheRunningVersion) {
    GameFolder game;
    game.component("crate.lua", sharedVersion1());
    game.scene(R"(
function init()
  for _, name in ipairs({"A", "B"}) do local o = gameObject.new(); o:setName(name); o:addComponent("lua", "crate.lua") end
end
)");
    const std::string out = game.path() + "/run", log = out + ".out";
    const std::string failed = "Could not reload script crate.lua, the running version stays:";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", out, 120); });

    size_t at = waitForBothTicks(log, 0);
    ASSERT_NE(at, std::string::npos) << readText(log);

    // A file that does not load.
    replace(game, "crate.lua", "function fixedupdate( print('v2 running') end\n");
    at = waitForLine(log, failed, at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForLine(log, "Error LUA_ERRSYNTAX loading lua file: lua/components/crate.lua", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForBothTicks(log, at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    // A chunk that runs in the first user and fails in the second (it counts its runs in a file):
    // the first goes back to the running version too.
    replace(game, "crate.lua", R"(function fixedupdate() print("v3 running") end
local f = io.open("chunkruns")
local runs = f and tonumber(f:read("a")) or 0
if f then f:close() end
f = io.open("chunkruns", "w"); f:write(tostring(runs + 1)); f:close()
if runs + 1 == 2 then error("the second user refuses v3") end
)");
    at = waitForLine(log, failed, at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForLine(log, "Lua error: 2", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForLine(log, "lua/components/crate.lua:6: the second user refuses v3", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    at = waitForBothTicks(log, at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    // A save that loads everywhere reaches both users, with one line.
    replace(game, "crate.lua", R"(
function fixedupdate() if not said then said = true; print("v4 in " .. parent:getName()) end end
function update() if said then util.exitGame() end end
)");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readText(game.path() + "/chunkruns"), "2");
    EXPECT_EQ(run.countLines(failed), 2) << run.out;
    EXPECT_EQ(run.countLines("Error LUA_ERRSYNTAX loading lua file: lua/components/crate.lua"), 1) << run.out;
    EXPECT_EQ(run.countLines("Lua error: 2"), 1) << run.out;
    EXPECT_EQ(run.countLines("v2 running"), 0) << run.out;
    EXPECT_EQ(run.countLines("v3 running"), 0) << run.out;
    EXPECT_EQ(run.countLines("Reloaded script: crate.lua"), 1) << run.out;
    EXPECT_TRUE(run.hasLine("v4 in A")) << run.out;
    EXPECT_TRUE(run.hasLine("v4 in B")) << run.out;
}

// A script saved between its component's creation and the watcher's next look is a change: the
// component runs the saved version. Here the script saves itself in "start"; it also saves
// "other.lua", a script in use since the first frame, whose reload ends the game a few frames
// later, once the watcher has surely looked at both files.
TEST(Watch, AScriptSavedBeforeTheWatcherFirstLooksIsReloaded) {
    GameFolder game;
    game.component("other.lua", R"(
function fixedupdate()
  steps = (steps or 0) + 1
  if steps == 2 then local o = gameObject.new(); o:setName("Self"); o:addComponent("lua", "self.lua") end
end
)");
    game.component("self.lua", R"(
local function save(name, text)
  local path = "lua/components/" .. name
  local f = io.open(path .. ".saving", "w"); f:write(text); f:close()
  os.rename(path .. ".saving", path)
end
function start()
  save("self.lua", 'function update() if not said then said = true; print("self runs its saved version") end end\n')
  save("other.lua", 'function update() frames = (frames or 0) + 1; if frames == 5 then util.exitGame() end end\n')
  print("self saved itself")
end
)");
    game.scene(R"(function init() local o = gameObject.new(); o:setName("Other"); o:addComponent("lua", "other.lua") end)");
    EngineRun run = runOrv(game.path(), "--watch", game.path() + "/run", 60);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectLines(run, {"self saved itself", "Reloaded script: other.lua"});
    EXPECT_TRUE(run.hasLine("Reloaded script: self.lua")) << run.out;
    EXPECT_TRUE(run.hasLine("self runs its saved version")) << run.out;
}
