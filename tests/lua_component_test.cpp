// Script components in the real engine: the order of the callbacks, separate states, the error
// blocks, the distance limit and its reference, a bounded Lua stack over many callbacks,
// coroutines, and a script that removes its own component while it runs.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "GameFolder.h"
#include "components/LuaComponent.h"

using orv::test::expectLines;
using orv::test::GameFolder;
using orv::test::runScene;

namespace {

// The lines of the output that start with a prefix, in order.
std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

}  // namespace

// Chunk at construction (no engine globals yet), "start" with the globals, then per frame
// "fixedupdate", "update", "onrender"; "ondestroy" when the object goes. Two components on one
// object have separate states and the same "parent".
TEST(LuaComponent, LifecycleAndSeparateStates) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:setName("Cam"); cam:addComponent("camera")
  local o = gameObject.new(); o:setName("Life")
  o:addComponent("lua", "life.lua")
  o:addComponent("lua", "life.lua")
  print("added")
end
)LUA");
    game.component("life.lua", R"LUA(
print("chunk " .. type(parent) .. " " .. type(util))
seen = (seen or 0) + 1
local counts = { update = 0, fixedupdate = 0, onrender = 0 }
local function log(name) counts[name] = counts[name] + 1 if counts[name] <= 2 then print("L " .. name) end end
function start() print("L start " .. parent:getName() .. " " .. seen .. " " .. type(time) .. " " .. type(keys.W)) end
function fixedupdate() log("fixedupdate") end
function onrender() log("onrender") end
function update()
  log("update")
  if counts.update == 40 then
    print("L counts " .. tostring(counts.fixedupdate > 0) .. " " .. tostring(counts.onrender >= 39))
    parent:delete()
  end
end
function ondestroy() print("L ondestroy") util.exitGame() end
)LUA");
    auto run = runScene(game);
    auto lines = linesStarting(run.out, "L ");
    // Both components print the same sequence; each has its own globals (seen stays 1).
    EXPECT_EQ(run.countLines("chunk nil nil"), 2) << run.out;
    EXPECT_EQ(run.countLines("L start Life 1 table number"), 2) << run.out;
    EXPECT_EQ(run.countLines("L counts true true"), 2) << run.out;
    EXPECT_EQ(run.countLines("L ondestroy"), 2) << run.out;
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines.front(), "L start Life 1 table number");
    EXPECT_EQ(lines.back(), "L ondestroy");
    EXPECT_LT(run.out.find("added"), run.out.find("L start")) << "start runs in the next frame";
    EXPECT_LT(run.out.find("chunk"), run.out.find("added")) << "the chunk runs when the component is made";
}

// Error blocks: a failing callback prints the block every time, the engine continues; a missing
// file prints the load block and the component stays silent. The stack count shows the two
// metatables that starting leaves behind.
TEST(LuaComponent, ErrorBlocks) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local o = gameObject.new(); o:setName("E")
  o:addComponent("lua", "fails.lua")
  o:addComponent("lua", "missing.lua")
  o:addComponent("lua", "exits.lua")
end
)LUA");
    game.component("fails.lua", R"LUA(
local n = 0
function update() n = n + 1 if n <= 3 then error("update failed " .. n) end end
)LUA");
    game.component("exits.lua", R"LUA(
local n = 0
function update() n = n + 1 if n == 5 then util.exitGame() end end
)LUA");
    auto run = runScene(game);
    EXPECT_EQ(run.countLines("Lua error: 2"), 3) << run.out;
    EXPECT_NE(run.out.find("update failed 3"), std::string::npos) << run.out;
    EXPECT_GE(run.countLines("Stack: 3"), 3) << run.out;
    expectLines(run, {"Error LUA_ERRFILE loading lua file: lua/components/missing.lua", "Stack: 1"});
}

// Object callbacks leave their result on the stack (visible in the next error block), but a long
// run of them never piles values up: the stack stays within a small bound.
TEST(LuaComponent, StackStaysBounded) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local t = gameObject.new(); t:setName("Target"); t:addComponent("lua", "target.lua")
  local d = gameObject.new(); d:setName("Driver"); d:addComponent("lua", "driver.lua")
end
)LUA");
    game.component("target.lua", R"LUA(
function ping(o) return nil end
function boom(o) error("boom") end
)LUA");
    game.component("driver.lua", R"LUA(
local frame = 0
function update()
  frame = frame + 1
  local t = gameObject.find("Target")
  if frame == 1 then
    for i = 1, 3 do t:callFunction("ping") end
    print("three pings") t:callFunction("boom")
  elseif frame < 30 then
    for i = 1, 2000 do t:callFunction("ping") t:sendMessage("x") end
  else
    print("many pings") t:callFunction("boom")
    util.exitGame()
  end
end
)LUA");
    auto run = runScene(game);
    auto stacks = linesStarting(run.out, "Stack: ");
    ASSERT_EQ(stacks.size(), 2u) << run.out;
    // Two metatables from start, three nil results, the error value.
    EXPECT_EQ(stacks[0], "Stack: 6");
    int last = std::stoi(stacks[1].substr(7));
    EXPECT_LE(last, orv::LuaComponent::kStackBound + 2) << run.out;
}

// Engine functions called from a coroutine find their component through the main state.
TEST(LuaComponent, CoroutinesReachTheirComponent) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local o = gameObject.new(); o:setName("Co"); o:addComponent("lua", "co.lua")
end
)LUA");
    game.component("co.lua", R"LUA(
local co = coroutine.create(function()
  parent:setName("Renamed")
  coroutine.yield(parent:getName())
  parent:setDistanceLimit(0)
  local found = gameObject.find("Renamed")
  parent:callFunction("target")
  coroutine.yield(found == parent, keys.pressed(keys.A), select("#", mouse.position()))
  error("inside coroutine")
end)
function target(o) print("target called with " .. o:getName()) end
local frame = 0
function update()
  frame = frame + 1
  if frame <= 3 then print("resume", coroutine.resume(co)) end
  if frame == 4 then util.exitGame() end
end
)LUA");
    auto run = runScene(game);
    EXPECT_TRUE(run.hasLine("resume\ttrue\tRenamed")) << run.out;
    EXPECT_TRUE(run.hasLine("target called with Renamed")) << run.out;
    EXPECT_TRUE(run.hasLine("resume\ttrue\ttrue\tfalse\t2")) << run.out;
    EXPECT_NE(run.out.find("resume\tfalse\t"), std::string::npos) << run.out;
}

// A script that removes its own component mid-call finishes the call on a live state; the
// component gets "ondestroy" at once and nothing afterwards.
TEST(LuaComponent, RemovesItselfWhileRunning) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local o = gameObject.new(); o:setName("Self"); o:addComponent("lua", "selfremove.lua")
  local w = gameObject.new(); w:setName("Waiter"); w:addComponent("lua", "waiter.lua")
end
)LUA");
    game.component("selfremove.lua", R"LUA(
local n = 0
function update()
  n = n + 1
  print("update " .. n)
  if n == 2 then
    parent:removeComponent("lua")
    collectgarbage()
    print("still running " .. parent:getName() .. " " .. time.gettimescale())
    parent:setDistanceLimit(5)
    gameObject.find("Waiter"):callFunction("hello")
  end
end
function ondestroy() print("ondestroy") end
)LUA");
    game.component("waiter.lua", R"LUA(
local n = 0
function hello(from) print("hello from " .. tostring(from == nullobject)) end
function update() n = n + 1 if n == 10 then util.exitGame() end end
)LUA");
    auto run = runScene(game);
    expectLines(run, {"update 1", "update 2", "ondestroy", "still running Self 1.0", "hello from true"});
    EXPECT_FALSE(run.hasLine("update 3")) << run.out;
    EXPECT_LT(run.out.find("ondestroy"), run.out.find("still running")) << run.out;
}

// A script far from the main camera's object keeps "update" but loses "fixedupdate" and
// "onrender"; when the camera's object is deleted the reference falls back to the own object.
TEST(LuaComponent, DistanceLimitAndReference) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:setName("Cam"); cam:addComponent("camera")
  local near = gameObject.new(); near:setName("Near"); near:setPos(3, 4, 0); near:addComponent("lua", "limited.lua")
  local far = gameObject.new(); far:setName("Far"); far:setPos(100, 0, 0); far:addComponent("lua", "limited.lua")
end
)LUA");
    game.component("limited.lua", R"LUA(
local frame, fixed, render = 0, 0, 0
function start() gameObject.find("Cam"):setDistanceLimit(5) end  -- the caller's limit: 25 squared
function fixedupdate() fixed = fixed + 1 end
function onrender() render = render + 1 end
function update()
  frame = frame + 1
  if frame == 30 then
    print(parent:getName() .. " before " .. tostring(fixed > 0) .. " " .. tostring(render > 0))
    fixed, render = 0, 0
    if parent:getName() == "Far" then gameObject.find("Cam"):delete() end
  elseif frame == 60 then
    print(parent:getName() .. " after " .. tostring(fixed > 0))
    if parent:getName() == "Far" then util.exitGame() end
  end
end
)LUA");
    auto run = runScene(game);
    // Near lies exactly at the limit (distance 5): still in range.
    expectLines(run, {"Near before true true", "Far before false false", "Far after true", "Near after true"});
}

// After the three lines of an error block: the callback, the object and the script, then Lua's
// traceback, indented. Every road into a script says where it failed: the lifecycle callbacks
// (also through the general lookup, when the globals have a metatable), object callbacks, the
// scene's "init", and an error value that is not a string.
TEST(LuaComponent, ErrorBlocksNameTheCallbackObjectAndScriptWithATraceback) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local z = gameObject.new(); z:setName("Zone"); z:addComponent("lua", "zone.lua")
  local s = gameObject.new(); s:setName("Strict"); s:addComponent("lua", "strict.lua")
  local c = gameObject.new(); c:setName("Caller"); c:addComponent("lua", "caller.lua")
  sceneFails()
end
)LUA");
    game.component("zone.lua", R"LUA(
local function bump() return undefinedCounter + 1 end
local n = 0
function update()
  n = n + 1
  if n == 1 then bump() end
end
function poke(o) error({}) end
)LUA");
    game.component("strict.lua", R"LUA(
setmetatable(_G, {})
local n = 0
function fixedupdate() n = n + 1 if n == 1 then error("strict " .. n) end end
)LUA");
    game.component("caller.lua", R"LUA(
local n = 0
function update()
  n = n + 1
  if n == 2 then gameObject.find("Zone"):callFunction("poke") end
  if n == 3 then util.exitGame() end
end
)LUA");
    auto run = runScene(game);
    struct Case {
        const char* block;
    } cases[] = {
        {"Lua error: 2\n"
         "lua/components/zone.lua:2: attempt to perform arithmetic on a nil value (global 'undefinedCounter')\n"},
        {"Stack: 3\n"
         "In \"update\" of object \"Zone\", script \"zone.lua\"\n"
         "  stack traceback:\n"
         "    lua/components/zone.lua:2: in upvalue 'bump'\n"
         "    lua/components/zone.lua:6: in function 'update'\n"},
        {"Lua error: 2\nlua/components/strict.lua:4: strict 1\nStack: 3\n"
         "In \"fixedupdate\" of object \"Strict\", script \"strict.lua\"\n"
         "  stack traceback:\n"
         "    [C]: in function 'error'\n"
         "    lua/components/strict.lua:4: in function 'fixedupdate'\n"},
        {"Lua error: 2\n(error object is a table value)\n"},
        {"In \"poke\" of object \"Zone\", script \"zone.lua\"\n"
         "  stack traceback:\n"
         "    [C]: in function 'error'\n"
         "    lua/components/zone.lua:8: in function 'poke'\n"},
        {"In \"init\" of object \"New GameObject\", script \"../scene.lua\"\n"
         "  stack traceback:\n"
         "    lua/components/../scene.lua:6: in function 'init'\n"},
    };
    for (const Case& c : cases) EXPECT_NE(run.out.find(c.block), std::string::npos) << c.block << "\n---\n" << run.out;
}
