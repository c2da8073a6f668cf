// Callbacks a script supplies through its global table's "__index" are called like plain global
// functions, and a global table whose "__index" raises ("strict mode") gives the usual error
// block for each lookup that fails, never an abort.
#include <gtest/gtest.h>

#include "GameFolder.h"

using orv::test::expectLines;
using orv::test::GameFolder;
using orv::test::runScene;

TEST(LuaGlobalIndex, CallbacksThroughIndexAndRaisingIndex) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:setName("Cam"); cam:addComponent("camera")
  local p = gameObject.new(); p:setName("Proxied"); p:addComponent("lua", "proxied.lua")
  local s = gameObject.new(); s:setName("Strict"); s:addComponent("lua", "strict.lua")
  local d = gameObject.new(); d:setName("Driver"); d:addComponent("lua", "driver.lua")
end
)LUA");
    // Every callback lives in a table that the globals reach only through "__index".
    game.component("proxied.lua", R"LUA(
local impl, seen = {}, {}
local function once(text) if not seen[text] then seen[text] = true print(text) end end
function impl.start() print("P start " .. parent:getName()) end
function impl.update() once("P update") end
function impl.fixedupdate() once("P fixedupdate") end
function impl.onrender() once("P onrender") end
function impl.ondestroy() print("P ondestroy") end
function impl.onmessage(text) print("P message " .. text) end
function impl.ping(o) print("P ping " .. o:getName()) end
setmetatable(_G, { __index = impl })
)LUA");
    // Reading any global that does not exist raises.
    game.component("strict.lua", R"LUA(
function update() end
setmetatable(_G, { __index = function(_, name) error("undefined global " .. tostring(name)) end })
)LUA");
    game.component("driver.lua", R"LUA(
local frame = 0
function update()
  frame = frame + 1
  if frame == 3 then
    local p, s = gameObject.find("Proxied"), gameObject.find("Strict")
    p:callFunction("ping")
    p:sendMessage("hi")
    s:sendMessage("unseen")
    s:callFunction("nothing")
    print("driver done")
  elseif frame == 6 then
    util.exitGame()
  end
end
)LUA");
    auto run = runScene(game);
    expectLines(run, {"P start Proxied", "P update", "P fixedupdate", "P onrender", "P ping Driver", "P message hi",
                      "P ondestroy", "driver done"});
    // The strict script's missing callbacks are reported as call errors, repeatedly, by name.
    EXPECT_GE(run.countLines("Lua error: 2"), 5) << run.out;
    for (const char* name : {"start", "fixedupdate", "onrender", "ondestroy", "nothing"}) {
        EXPECT_NE(run.out.find(std::string("undefined global ") + name + "\n"), std::string::npos) << name << "\n" << run.out;
    }
    // A callback the strict script defines is found in the table itself: "__index" is not asked.
    EXPECT_EQ(run.out.find("undefined global update"), std::string::npos) << run.out;
    // "sendMessage" reports nothing, not even a failing lookup.
    EXPECT_EQ(run.out.find("undefined global onmessage"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("P message unseen"), std::string::npos) << run.out;
}

// The engine keeps its callback names as strings in the registry. A script that removes them
// there (and has them collected) still gets its callbacks, and the absent ones stay harmless.
TEST(LuaGlobalIndex, CallbacksAfterTheRegistryLostTheirNames) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local o = gameObject.new(); o:setName("Thief"); o:addComponent("lua", "thief.lua")
end
)LUA");
    game.component("thief.lua", R"LUA(
local n = 0
function start()
  local registry, dropped = debug.getregistry(), 0
  for k, v in pairs(registry) do
    if type(v) == "string" then registry[k] = nil dropped = dropped + 1 end
  end
  collectgarbage() collectgarbage()
  print("dropped " .. dropped)
end
function update()
  n = n + 1
  if n % 10 == 0 then collectgarbage() end
  if n == 30 then print("thief update 30") end
  if n == 40 then util.exitGame() end
end
)LUA");
    auto run = runScene(game);
    expectLines(run, {"dropped 5", "thief update 30"});
    EXPECT_EQ(run.countLines("Lua error"), 0) << run.out;
}

// A script can replace the globals slot of its registry. The engine's lookups then report the
// failing index as a call error, frame after frame, and the run goes on.
TEST(LuaGlobalIndex, GlobalsSlotReplacedInTheRegistryIsReportedNotFollowed) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local o = gameObject.new(); o:setName("Wrecker"); o:addComponent("lua", "wrecker.lua")
  local e = gameObject.new(); e:setName("Ender"); e:addComponent("lua", "ender.lua")
end
)LUA");
    game.component("wrecker.lua", R"LUA(
function start() debug.getregistry()[2] = 5 end
function update() print("wrecker update") end
)LUA");
    game.component("ender.lua", R"LUA(
local n = 0
function update()
  n = n + 1
  if n == 5 then print("ender done") util.exitGame() end
end
)LUA");
    auto run = runScene(game);
    expectLines(run, {"ender done"});
    EXPECT_EQ(run.out.find("wrecker update"), std::string::npos) << run.out;
    EXPECT_GE(run.countLines("Lua error: 2"), 4) << run.out;
}
