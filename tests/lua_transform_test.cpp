// Transform writes from scripts in the real engine: writes that work through the world matrix
// start from where the object is now, also after a local change in the same step; world reads
// stay as of the last refresh. And the local scale: setScale, getScale and the writes that drop it;
// and the world box around an object's mesh (getBounds).
#include <gtest/gtest.h>

#include "GameFolder.h"
#include "render_support.h"

using orv::test::GameFolder;
using orv::test::cubeObj;
using orv::test::quadObj;
using orv::test::runScene;
using orv::test::writeFile;

namespace {

// show(name, ...) prints "name: " and the numbers rounded to two decimals (-0 printed as 0).
constexpr const char* kShowRounded = R"LUA(
function show(name, ...)
  local t = {}
  for i, v in ipairs({...}) do
    v = math.floor(v * 100 + 0.5) / 100
    if v == 0 then v = 0 end
    t[i] = string.format("%.2f", v)
  end
  print(name .. ": " .. table.concat(t, " "))
end
function named(name) local o = gameObject.new() o:setName(name) return o end
)LUA";

}  // namespace

// Each case is set up either in the scene's init (objects not yet registered) or in a script's
// update once the objects are registered (the usual game case), and read two frames later.
TEST(LuaTransform, WorldWritesStartFromTheCurrentPlace) {
    GameFolder game;
    game.scene(std::string(kShowRounded) + R"LUA(
function init()
  local a = named("lookAt after setPos"); a:setPos(0, 2, -4); a:lookAt(0, 0.5, 0)
  show("same step world position after lookAt", a:getWorldPos())
  local p = named("p"); p:setPos(10, 0, 0)
  local c = named("setWorldPos under a moved parent"); c:setParent(p); c:setWorldPos(1, 1, 1)
  local r = named("setWorldRotation after setPos"); r:setPos(3, 0, 0); r:setWorldRotation(0, 1, 0, 90)
  local q = named("q"); q:setPos(10, 0, 0)
  local k = named("setParent after setPos"); k:setPos(1, 2, 3); k:setParent(q)
  -- for the same writes once everything is registered
  local p2 = named("p2"); named("setWorldPos under a parent moved this frame"):setParent(p2)
  named("lookAt after setPos, registered")
  named("q2"); named("setParent to a parent moved this frame")
  named("stale"); named("driver"):addComponent("lua", "driver.lua")
end
)LUA");
    game.component("driver.lua", std::string(kShowRounded) + R"LUA(
local frame = 0
local function find(name) return gameObject.find(name) end
function update()
  frame = frame + 1
  if frame == 2 then
    find("p2"):setPos(5, 0, 0); find("setWorldPos under a parent moved this frame"):setWorldPos(0, 0, 0)
    local o = find("lookAt after setPos, registered"); o:setPos(0, 2, -4); o:lookAt(0, 0.5, 0)
    find("q2"):setPos(10, 0, 0); find("setParent to a parent moved this frame"):setPos(1, 2, 3)
    find("setParent to a parent moved this frame"):setParent(find("q2"))
    local s = find("stale"); s:setPos(7, 0, 0); show("stale read", s:getWorldPos())
  elseif frame == 4 then
    for _, name in ipairs({"lookAt after setPos", "setWorldPos under a moved parent", "setWorldRotation after setPos",
                           "setParent after setPos", "setWorldPos under a parent moved this frame",
                           "lookAt after setPos, registered", "setParent to a parent moved this frame", "stale"}) do
      local o = find(name)
      show(name .. " world", o:getWorldPos())
      show(name .. " local", o:getPos())
      show(name .. " forward", o:forward())
    end
    util.exitGame()
  end
end
)LUA");
    auto run = runScene(game);
    const char* lines[] = {
        "same step world position after lookAt: 0.00 2.00 -4.00",
        // the forward of a look from (0, 2, -4) at (0, 0.5, 0): (0, -1.5, 4) / 4.27
        "lookAt after setPos world: 0.00 2.00 -4.00",
        "lookAt after setPos forward: 0.00 -0.35 0.94",
        "setWorldPos under a moved parent world: 1.00 1.00 1.00",
        "setWorldPos under a moved parent local: -9.00 1.00 1.00",
        "setWorldRotation after setPos world: 3.00 0.00 0.00",
        "setWorldRotation after setPos forward: 1.00 0.00 0.00",
        "setParent after setPos world: 1.00 2.00 3.00",
        "setParent after setPos local: -9.00 2.00 3.00",
        "setWorldPos under a parent moved this frame world: 0.00 0.00 0.00",
        "setWorldPos under a parent moved this frame local: -5.00 0.00 0.00",
        "lookAt after setPos, registered world: 0.00 2.00 -4.00",
        "lookAt after setPos, registered forward: 0.00 -0.35 0.94",
        "setParent to a parent moved this frame world: 1.00 2.00 3.00",
        "setParent to a parent moved this frame local: -9.00 2.00 3.00",
        // reads stay as of the last refresh: the new place shows after the traversal
        "stale read: 0.00 0.00 0.00",
        "stale world: 7.00 0.00 0.00",
    };
    for (const char* line : lines) EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
}

TEST(LuaTransform, ScaleFromScripts) {
    GameFolder game;
    game.scene(std::string(kShowRounded) + R"LUA(
function init()
  local o = named("o")
  o:setPos(1, 2, 3)
  show("default", o:getScale())
  o:setScale(2, 3, 4)              show("set", o:getScale())
  show("position kept", o:getPos())
  o:setScale(1, 1, 5, 6, 7)        show("last three", o:getScale())
  o:setRotation(0, 1, 0, 90)       show("setRotation drops it", o:getScale())
  o:setScale(2, 2, 2) o:rotate(0, 1, 0, 45)
  show("rotate keeps a uniform one", o:getScale())
  local turned = named("turned"); turned:setRotation(0, 1, 0, 45); turned:setScale(1, 2, 3)
  o:setRotationQ(1, 0, 0, 0)       show("setRotationQ drops it", o:getScale())
  o:setScale(3, 3, 3) o:lookAt(1, 2, 10)
  show("lookAt drops it", o:getScale())
  for _, bad in ipairs({{0, 1, 1}, {1, -2, 1}, {1, 1, math.huge}, {1, 2}}) do
    local ok, err = pcall(o.setScale, o, table.unpack(bad))
    print("refused: " .. tostring(not ok) .. " " .. tostring(err))
  end
  show("after refusals", o:getScale())
  -- children inherit the scale: a child one unit along x sits two units away in the world
  local p = named("p"); p:setScale(2, 2, 2)
  local c = named("c"); c:setParent(p); c:setPos(1, 0, 0)
  named("reader"):addComponent("lua", "reader.lua")
end
)LUA");
    game.component("reader.lua", std::string(kShowRounded) + R"LUA(
local frame = 0
function update()
  frame = frame + 1
  if frame == 2 then
    show("child world", gameObject.find("c"):getWorldPos())
    show("setScale keeps the rotation", gameObject.find("turned"):forward())
    util.exitGame()
  end
end
)LUA");
    auto run = runScene(game);
    const char* lines[] = {
        "default: 1.00 1.00 1.00",
        "set: 2.00 3.00 4.00",
        "position kept: 1.00 2.00 3.00",
        "last three: 5.00 6.00 7.00",
        "setRotation drops it: 1.00 1.00 1.00",
        "rotate keeps a uniform one: 2.00 2.00 2.00",
        "setRotationQ drops it: 1.00 1.00 1.00",
        "lookAt drops it: 1.00 1.00 1.00",
        "refused: true setScale: each scale must be a number above 0, found 0.0, 1.0, 1.0",
        "refused: true setScale: each scale must be a number above 0, found 1.0, -2.0, 1.0",
        "refused: true setScale: each scale must be a number above 0, found 1.0, 1.0, inf",
        "refused: true setScale: needs 3 numbers (x, y, z), found 2 argument(s)",
        "after refusals: 1.00 1.00 1.00",
        "child world: 2.00 0.00 0.00",
        // forward is the world column, scale included: 3 along the turned z axis
        "setScale keeps the rotation: 2.12 0.00 2.12",
    };
    for (const char* line : lines) EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
}

// The box follows the object's place, turn and scale (from the next refresh, like the other world
// reads) and the mesh its component draws now; an object without a mesh gives nothing.
TEST(LuaTransform, BoundsFollowThePlaceTheScaleAndTheMesh) {
    GameFolder game;
    writeFile(game.path() + "/meshes/cube.obj", cubeObj());
    writeFile(game.path() + "/meshes/quad.obj", quadObj(2.0f));
    game.settings("meshDir = \"" + game.path() + "/meshes/\"");
    game.scene(std::string(kShowRounded) + R"LUA(
function init()
  local box = named("box")
  box:addComponent("mesh", "cube.obj", "white.png", "white.png", "white.png")
  box:setPos(10, 1, 0)
  box:setScale(2, 1, 4)
  box:rotate(0, 1, 0, 90)
  show("before the first refresh", box:getBounds())
  local p = named("parent"); p:setPos(0, 5, 0)
  local child = named("child"); child:setParent(p); child:setPos(0, 0, 0)
  child:addComponent("mesh", "quad.obj", "white.png", "white.png", "white.png")
  named("empty")
  named("reader"):addComponent("lua", "reader.lua")
end
)LUA");
    game.component("reader.lua", std::string(kShowRounded) + R"LUA(
local frame = 0
function update()
  frame = frame + 1
  if frame == 2 then
    show("turned and scaled", gameObject.find("box"):getBounds())
    show("under its parent", gameObject.find("child"):getBounds())
    print("without a mesh: " .. select("#", gameObject.find("empty"):getBounds()))
    local box = gameObject.find("box")
    box:removeComponent("mesh")
    box:addComponent("mesh", "quad.obj", "white.png", "white.png", "white.png")
    box:setPos(0, 0, 0)
  elseif frame == 4 then
    show("another mesh, moved", gameObject.find("box"):getBounds())
    util.exitGame()
  end
end
)LUA");
    auto run = runScene(game);
    const char* lines[] = {
        // Not yet placed: the mesh's own box at the origin.
        "before the first refresh: -0.50 -0.50 -0.50 0.50 0.50 0.50",
        // The scale applies along the parent's axes, after the turn (a cube turned a quarter
        // looks the same).
        "turned and scaled: 9.00 0.50 -2.00 11.00 1.50 2.00",
        "under its parent: -1.00 4.00 0.00 1.00 6.00 0.00",
        "without a mesh: 0",
        // The quad (2 x 2 in x-y), turned a quarter into z-y, then scaled 4 along z.
        "another mesh, moved: 0.00 -1.00 -4.00 0.00 1.00 4.00",
    };
    for (const char* line : lines) EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
}
