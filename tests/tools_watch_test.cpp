// Live reload with --watch: a component script changed while the game runs is reloaded in the
// next frame in its component's state (globals kept, "start" not called again); a reload that
// fails prints the script error and keeps the functions the script had.
#include <gtest/gtest.h>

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
