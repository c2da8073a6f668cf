// What the game's screens and sounds need from the engine, in the real engine: the window's text
// area and a text's drawn size for centring, the focus, the pointer grab, and the mannequin's
// "onposechange" call when it wakes in a new pose.
#include <gtest/gtest.h>

#include "GameFolder.h"

using orv::test::expectLines;
using orv::test::GameFolder;
using orv::test::kShow;
using orv::test::runScene;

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
