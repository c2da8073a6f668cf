// The global script libraries in the real engine: object statics, time, keys, mouse, util, audio.
#include <gtest/gtest.h>

#include "GameFolder.h"

using orv::test::expectLines;
using orv::test::GameFolder;
using orv::test::kShow;
using orv::test::runScene;

// Functions that need only the scene script: the edge cases of time, keys, mouse and util, and
// the wrong-argument rule (too few values: a Lua error naming the function).
TEST(LuaLibraries, WithinInit) {
    GameFolder game;
    game.scene(std::string(kShow) + R"LUA(
keys = { Custom = "mine" }   -- a "keys" table of the script is extended, not replaced
function init()
  local a, b = gameObject.new(), test.new(1, "ignored", {})
  show("new then find", gameObject.find("NewObject"), a:getName(), b:getName(), a == b)
  try("find none", gameObject.find)
  show("key table", keys.A, keys.Z, keys.Num0, keys.Escape, keys.Space, keys.Numpad9, keys.F15, keys.Pause,
       keys.Any, keys.Custom, keys.NoSuchKey)
  show("key functions", type(keys.pressed), type(keys.anyUp), getmetatable(keys) ~= nil)
  show("key reads", keys.pressed(keys.Space), keys.down(101), keys.up(-1), keys.pressed(356), keys.pressed(1e300),
       keys.pressed(0/0), keys.anyPressed(), keys.anyDown(), keys.anyUp())
  try("pressed none", keys.pressed)
  try("pressed nil", keys.pressed, nil)
  show("buttons", mouse.buttonPressed(0), mouse.buttonPressed(2), mouse.buttonDown(256), mouse.buttonUp(0/0))
  try("buttonDown none", mouse.buttonDown)
  show("mouse counts", select("#", mouse.position()), select("#", mouse.relativePosition()),
       select("#", mouse.delta()), math.type((mouse.position())), type(mouse.moved()))
  try("setLock none", mouse.setLock)
  mouse.setLock(false) mouse.toggleLock() mouse.setLock(true)
  show("timescale start", time.gettimescale(), time.fixedDelta() == time.fixedDelta(), time.fixedDelta() > 0.0083,
       time.fixedDelta() < 0.0084)
  time.settimescale(0)    show("timescale 0", time.gettimescale(), time.fixedDelta())
  time.settimescale(-1)   show("timescale -1", time.gettimescale())
  time.settimescale(0/0)  show("timescale nan", time.gettimescale())
  time:settimescale(2)    show("timescale colon", time.gettimescale())
  try("settimescale none", time.settimescale)
  time.settimescale(1)
  show("clock", time.seconds() > 0, type(time.deltaTime()))
  show("raycast results", select("#", util.raycast(1, 2, 3)))
  try("buffer none", audio.buffer)
  try("play none", audio.play)
  try("stream none", audio.stream)
  gameObject.deleteAll()
  print("end of init")
  util.exitGame()
end
)LUA");
    auto run = runScene(game);
    expectLines(run, {
        "new then find: nil NewObject NewObject false",
        "find none: false find: needs an object name, found 0 argument(s)",
        "key table: 0 25 26 36 57 84 99 100 nil mine nil",
        "key functions: function function true",
        // Codes outside the table (after the 8-bit reduction) and values without an integer form
        // are no key: false.
        "key reads: false false false false false false false false false",
        "pressed none: false pressed: needs a key code, found 0 argument(s)",
        "pressed nil: false pressed: needs a key code, found 0 argument(s)",
        "buttons: false false false false",
        "buttonDown none: false buttonDown: needs a button, found 0 argument(s)",
        "mouse counts: 2 2 2 integer boolean",
        "setLock none: false setLock: needs a flag, found 0 argument(s)",
        "timescale start: 1.0 true true true",
        "timescale 0: 0.0 0.0",
        "timescale -1: 0.0",
        "timescale nan: 0.0",
        "timescale colon: 2.0",
        "settimescale none: false settimescale: needs a scale, found 0 argument(s)",
        "clock: true number",
        "Raycast through Lua discontinued for now",
        "raycast results: 0",
        "buffer none: false buffer: needs a sound file name, found 0 argument(s)",
        "play none: false play: needs a sound file name, found 0 argument(s)",
        "stream none: false stream: needs a sound file name, found 0 argument(s)",
        "Attempting to delete all game objects",
        "end of init",
        // deleteAll queued the scene loader, which the engine then destroys once more.
        "Tried to delete an object that is already marked for deletion, but not ready to be deleted yet!",
    });
}

// Across frames: "find" returns the first of several objects with one name, "new" objects are
// found from the next frame on, and "exitGame" soft-destroys everything but the kept subtrees.
TEST(LuaLibraries, AcrossFrames) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local first = gameObject.new(); first:setName("Twin"); first:setPos(1, 0, 0)
  local second = gameObject.new(); second:setName("Twin"); second:setPos(2, 0, 0)
  local root = gameObject.new(); root:setName("Root")
  local kept = gameObject.new(); kept:setName("Kept"); kept:setParent(root); kept:setKeepOnSoftDestroy(true)
  local gone = gameObject.new(); gone:setName("Gone"); gone:setParent(root)
  kept:addComponent("lua", "tell.lua")
  gone:addComponent("lua", "tell.lua")
  local driver = gameObject.new(); driver:setName("Driver"); driver:addComponent("lua", "driver.lua")
end
)LUA");
    game.component("tell.lua", "function ondestroy() print('ondestroy ' .. parent:getName()) end\n");
    game.component("driver.lua", std::string(kShow) + R"LUA(
local frame = 0
function update()
  frame = frame + 1
  if frame == 1 then
    show("first twin", gameObject.find("Twin"):getPos())
    local made = gameObject.new(); made:setName("Made")
    show("made same frame", gameObject.find("Made"))
  elseif frame == 2 then
    show("made next frame", gameObject.find("Made"):getName())
    local kept = gameObject.find("Kept")
    util.exitGame()
    show("kept after exit", kept:getParent(), gameObject.find("Gone"):getParent():getName())
    print("exit requested")
  end
end
function ondestroy() print("ondestroy Driver") end
)LUA");
    auto run = runScene(game);
    expectLines(run, {"first twin: 1.0 0.0 0.0", "made same frame: nil", "made next frame: Made",
                      "kept after exit: nil Root", "exit requested", "ondestroy Gone", "ondestroy Driver"});
    // The kept object left the run alive: its script was never destroyed by the soft destruction.
    size_t exitAt = run.out.find("exit requested");
    size_t keptAt = run.out.find("ondestroy Kept");
    EXPECT_TRUE(keptAt == std::string::npos || keptAt > run.out.find("ondestroy Driver")) << run.out;
    EXPECT_NE(exitAt, std::string::npos);
}
