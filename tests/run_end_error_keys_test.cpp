// After a script error the player can still leave from the keyboard. While the scene script has
// failed (its file does not load, or its "init" raises) there is nothing to play, and Esc ends
// the run as closing the window does (exit code 0). While a component script has failed, Esc
// stays the game's own key; Ctrl+Shift+Q, which the strip names, ends the run. Keys go through
// xdotool to a display of the test's own.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"

using namespace orv::test;

namespace {

// Starts the game on its own display, waits for `ready` in its output, then sends each of `keys`
// (xdotool key names), waiting for `between` after each but the last, when given.
EngineRun pressAfter(const GameFolder& game, const std::string& window, const std::string& ready,
                     const std::vector<std::string>& keys, const std::string& between = "") {
    PrivateDisplay display;
    EXPECT_TRUE(display.ok()) << "could not start Xvfb";
    const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
    const std::string out = game.path() + "/run";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "", out, 60, env); });
    size_t at = waitForLineStarting(out + ".out", ready, 0, 40);
    EXPECT_NE(at, std::string::npos) << readText(out + ".out");
    const std::string x = env + " timeout 10 xdotool ";
    const std::string id = capture(x + "search --sync --name '^" + window + "' | head -1");
    EXPECT_FALSE(id.empty());
    std::system((x + "windowfocus --sync " + id).c_str());
    for (size_t i = 0; i < keys.size(); ++i) {
        std::system((x + "key --delay 50 " + keys[i] + " 2>/dev/null").c_str());
        if (i + 1 < keys.size() && !between.empty()) {
            EXPECT_NE(waitForLineStarting(out + ".out", between, at, 30), std::string::npos) << readText(out + ".out");
        }
    }
    return running.get();
}

}  // namespace

TEST(ErrorKeys, EscEndsARunWhoseSceneFailed) {
    struct Case {
        const char* name;
        const char* scene;
        const char* ready;  // the first line of the error block
    } cases[] = {
        {"load", "function init( = end", "Error LUA_ERRSYNTAX loading lua file: lua/components/../scene.lua"},
        {"init", "function init() local cam = gameObject.new(); cam:addComponent('camera'); error('no level') end",
         "Lua error: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        const std::string window = std::string("orvesc") + c.name;
        game.settings("windowname = \"" + window + "\"");
        game.scene(c.scene);
        EngineRun run = pressAfter(game, window, c.ready, {"Escape"});
        EXPECT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(run.hasLine("Esc with nothing to play (the scene script failed): ending the run")) << run.out;
    }
}

TEST(ErrorKeys, CtrlShiftQEndsARunWhoseComponentFailedAndEscStaysTheGames) {
    GameFolder game;
    game.settings("windowname = \"orvctrlq\"");
    game.scene("function init() gameObject.new():addComponent('lua', 'game.lua') "
               "gameObject.new():addComponent('lua', 'bad.lua') end");
    game.component("bad.lua", "function update() local t = nil; return t.field end");
    game.component("game.lua", R"(local said = false
function fixedupdate()
  if keys.down(keys.Escape) then print("[game] Esc pauses") end
  if not said then said = true print("[game] ready") end
end)");
    EngineRun run = pressAfter(game, "orvctrlq", "[game] ready", {"Escape", "ctrl+shift+q"}, "[game] Esc pauses");
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("[game] Esc pauses")) << run.out;
    EXPECT_TRUE(run.hasLine("Ctrl+Shift+Q after a script error: ending the run")) << run.out;
}
