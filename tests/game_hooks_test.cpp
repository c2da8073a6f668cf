// What the game's screens and sounds need from the engine, in the real engine: the window's text
// area and a text's drawn size for centring, the focus, the pointer grab, and the mannequin's
// "onposechange" call when it wakes in a new pose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"

using orv::test::capture;
using orv::test::expectLines;
using orv::test::GameFolder;
using orv::test::kShow;
using orv::test::PrivateDisplay;
using orv::test::runScene;
using orv::test::waitForLine;

namespace {

// Measured from a component's start: the default font is loaded after the scene's "init".
TEST(GameHooks, ScreenSizeTextSizeFocusAndGrab) {
    GameFolder game;
    game.scene("function init() gameObject.new():addComponent('lua', 'probe.lua') end\n");
    game.component("probe.lua", std::string(kShow) + R"LUA(
function start()
  show("screen", util.screenSize())
  local w50, h50, left, top = util.textSize("Centred text")
  local w24, h24 = util.textSize("Centred text", 24)
  local wColon = util:textSize("Centred text", 24)
  show("text", w50 > 100, h50 > 20, w24 < w50, h24 < h50, wColon == w24, math.abs(left) < 10, top >= 0 and top < 30)
  show("number text", util.textSize(12345) > 0)
  show("empty text", util.textSize(""))
  show("odd sizes", util.textSize("x", 0) > 0, util.textSize("x", 0/0) > 0, util.textSize("x", 1e9) > 0)
  try("textSize none", util.textSize)
  try("textSize table", util.textSize, {})
  show("focus", type(util.hasFocus()))
  mouse.setGrab(true) mouse.setGrab(false) mouse.setGrab(true) mouse:setGrab(false)
  try("setGrab none", mouse.setGrab)
  util.exitGame()
end
)LUA");
    auto run = runScene(game);
    expectLines(run, {"screen: 320 240", "text: true true true true true true true", "number text: true",
                      "empty text: 0.0 0.0 0.0 0.0", "odd sizes: true true true",
                      "textSize none: false textSize: needs a text, found 0 argument(s)",
                      "textSize table: false textSize: needs a text, found 0 argument(s)", "focus: boolean",
                      "setGrab none: false setGrab: needs a flag, found 0 argument(s)"});
}

// The focus and the pointer grab, seen from outside the engine: "util.hasFocus()" turns false
// while another window has the focus and true again when the game's window gets it back; while
// "mouse.setGrab(true)" holds, the pointer cannot leave the window, and after
// "mouse.setGrab(false)" it can. The test steps on from the lines the script prints, never
// after a fixed delay; the script moves on when the test leaves a file in the game's folder.
TEST(GameHooks, FocusIsReportedAndTheGrabHoldsThePointer) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    GameFolder game;
    game.scene("function init() gameObject.new():addComponent('lua', 'probe.lua') end\n");
    game.component("probe.lua", R"LUA(
local focus, step = nil, 0
local function present(name) local f = io.open(name) if f then f:close() return true end return false end
function start() mouse.setLock(false) end  -- the lock would put the pointer back at the centre
function update()
  local now = util.hasFocus()
  if now ~= focus then focus = now print("focus " .. tostring(now)) end
  -- Each change is reported one frame after it is made: the window's requests reach the X
  -- server by then (the next frame's event poll sends them).
  if step == 1 then step = 2 print("grabbed") end
  if step == 3 then step = 4 print("released") end
  if step == 0 and present("grab") then step = 1 mouse.setGrab(true) end
  if step == 2 and present("release") then step = 3 mouse.setGrab(false) end
  if present("done") then util.exitGame() end
end
)LUA");
    const std::string env = "DISPLAY=" + display.name() + " ";
    auto mark = [&](const char* name) { std::ofstream(game.path() + "/" + name) << "\n"; };
    struct Point {
        int x = -1, y = -1;
    };
    auto pointer = [&] {
        Point p;
        std::istringstream(capture(env + "xdotool getmouselocation | sed -E 's/x:(-?[0-9]+) y:(-?[0-9]+).*/\\1 \\2/'")) >>
            p.x >> p.y;
        return p;
    };
    // Where the pointer lands when sent to the far corner of the 1280 x 1280 screen, beyond the window.
    auto pushToCorner = [&] {
        std::system((env + "xdotool mousemove 1275 1275").c_str());
        return pointer();
    };

    std::string failure;
    Point window, size, before, held, free;
    std::thread driver([&] {
        const std::string out = game.liveOutputPath();
        std::string id = capture(env + "timeout 15 xdotool search --sync --name orvtest | head -1");
        std::string root = capture(env + "xdotool search --maxdepth 0 --name '' | head -1");
        std::size_t at = waitForLine(out, "focus true");
        if (id.empty() || at == std::string::npos) return mark("done");
        std::istringstream(capture(env + "xdotool getwindowgeometry --shell " + id +
                                   " | sed -n -E 's/^(X|Y|WIDTH|HEIGHT)=//p' | tr '\\n' ' '")) >>
            window.x >> window.y >> size.x >> size.y;
        // Another window takes the focus, then the game's window gets it back.
        std::system((env + "timeout 5 xdotool windowfocus --sync " + root).c_str());
        if ((at = waitForLine(out, "focus false", at)) == std::string::npos) failure = "no focus false";
        std::system((env + "timeout 5 xdotool windowfocus --sync " + id).c_str());
        if (at != std::string::npos && waitForLine(out, "focus true", at) == std::string::npos)
            failure = "no focus true after it came back";
        before = pushToCorner();
        std::system((env + "xdotool mousemove " + std::to_string(window.x + size.x / 2) + " " +
                     std::to_string(window.y + size.y / 2)).c_str());
        mark("grab");
        if ((at = waitForLine(out, "grabbed")) != std::string::npos) held = pushToCorner();
        mark("release");
        if (waitForLine(out, "released") != std::string::npos) free = pushToCorner();
        mark("done");
    });
    auto run = game.run(40, env);
    driver.join();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(failure, "") << run.out;
    expectLines(run, {"focus true", "focus false", "grabbed", "released"});
    ASSERT_GT(size.x, 0) << "window geometry unknown";
    EXPECT_EQ(before.x, 1275) << "before the grab, the pointer goes where it is sent";
    EXPECT_EQ(before.y, 1275);
    EXPECT_TRUE(held.x >= window.x && held.x < window.x + size.x && held.y >= window.y && held.y < window.y + size.y)
        << "pointer at " << held.x << "," << held.y << ", window " << window.x << "," << window.y << " " << size.x
        << "x" << size.y;
    EXPECT_EQ(free.x, 1275) << "released, the pointer goes where it is sent";
    EXPECT_EQ(free.y, 1275);
}

// A lit mannequin in view freezes; when the camera turns away it wakes in a new pose and calls its
// object's first script.
TEST(GameHooks, MannequinAnnouncesItsNewPose) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local floor = gameObject.new() floor:setPos(0, -0.1, 0) floor:addComponent("boxcollider", 40, 0.2, 40, 0)
  local eye = gameObject.new() eye:setName("Eye") eye:setPos(0, 1.6, 0)
  eye:addComponent("camera") eye:addComponent("lua", "driver.lua")
  local lamp = gameObject.new() lamp:setPos(0, 2, 4) lamp:addComponent("light", 1, 1, 1, 10)
  local m = gameObject.new() m:setName("M") m:setPos(0, 0.9, 6)
  m:addComponent("lua", "m.lua") m:addComponent("capsulecollider", 0.35, 2.2, 1) m:addComponent("mannequin")
end
)LUA");
    game.component("driver.lua", R"LUA(
local frames = 0
function update()
  frames = frames + 1
  if frames == 40 then print("turning away") parent:setRotation(0, 1, 0, 180) end
  if frames == 2000 then print("no pose change") util.exitGame() end
end
)LUA");
    game.component("m.lua", R"LUA(
local calls = 0
function onposechange(o)
  calls = calls + 1
  print("pose change " .. calls .. " " .. tostring(o == parent))
  util.exitGame()
end
)LUA");
    auto run = runScene(game, 60);
    expectLines(run, {"turning away", "pose change 1 true"});
    EXPECT_FALSE(run.hasLine("no pose change"));
}

}  // namespace
