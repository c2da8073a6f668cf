// A body that a script moves through a static trigger, in the real engine: which component order
// and which mass give trigger events.
#include <gtest/gtest.h>

#include <string>

#include "GameFolder.h"

using orv::test::GameFolder;
using orv::test::runScene;

// Each lane has a static trigger box at x = 0 and a crate that its script moves with setPos in
// "fixedupdate" from x = -4 to x = 6, 0.05 per fixed step. The crate's "lua" component is added
// before or after its "boxcollider".
TEST(PhysicsScriptedMoves, ABodyMovedByScriptThroughATrigger) {
    struct Case {
        const char* crate;
        float mass;
        bool scriptFirst;
        bool events;  // enter and exit, on both sides
    } cases[] = {
        {"static crate, script first", 0.0f, true, true},
        {"static crate, collider first", 0.0f, false, true},
        {"light crate, script first", 0.05f, true, true},
        {"light crate, collider first", 0.05f, false, true},
        {"heavy crate, script first", 1.0f, true, true},
        // A body of mass 0.1 or more is moved by the physics: a move made after its collider's
        // fixed update is undone by the next step, so it never gets there.
        {"heavy crate, collider first", 1.0f, false, false},
    };
    GameFolder game;
    std::string init = "function init()\n";
    int lane = 0;
    for (const Case& c : cases) {
        std::string z = std::to_string(lane * 10);
        init += "  local zone = gameObject.new(); zone:setName('zone " + std::to_string(lane) + "'); zone:setPos(0, 0, " + z +
                ")\n  zone:addComponent('boxcollider', 2, 4, 2, 0); zone:setTrigger(true); zone:addComponent('lua', 'report.lua')\n";
        init += "  local crate = gameObject.new(); crate:setName('" + std::string(c.crate) + "'); crate:setPos(-4, 0, " + z + ")\n";
        std::string collider = "  crate:addComponent('boxcollider', 1, 1, 1, " + std::to_string(c.mass) + ")\n";
        std::string script = "  crate:addComponent('lua', 'mover.lua'); crate:addComponent('lua', 'report.lua')\n";
        init += c.scriptFirst ? script + collider : collider + script;
        ++lane;
    }
    init += "end\n";
    game.scene(init);
    game.component("mover.lua", R"LUA(
local x, z = -4, nil
function start() local _, _, pz = parent:getPos() z = pz end
function fixedupdate()
  x = x + 0.05
  parent:setPos(x, 0, z)
  if x > 6 and z == 0 then util.exitGame() end
end
)LUA");
    game.component("report.lua", R"LUA(
function ontriggerenter(o) print(parent:getName() .. " enter " .. o:getName()) end
function ontriggerexit(o) print(parent:getName() .. " exit " .. o:getName()) end
)LUA");
    auto run = runScene(game, 60);
    lane = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crate);
        std::string zone = "zone " + std::to_string(lane++);
        int expected = c.events ? 1 : 0;
        EXPECT_EQ(run.countLines(zone + " enter " + c.crate), expected) << run.out;
        EXPECT_EQ(run.countLines(zone + " exit " + c.crate), expected) << run.out;
        EXPECT_EQ(run.countLines(std::string(c.crate) + " enter " + zone), expected) << run.out;
        EXPECT_EQ(run.countLines(std::string(c.crate) + " exit " + zone), expected) << run.out;
    }
}

// The object's scale and colliders: a collider takes the world scale its object has when it
// starts (its shape is scaled, its body is not), and a heavy body's object keeps that scale while
// the physics moves it.
TEST(PhysicsScriptedMoves, CollidersAndScale) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local zone = gameObject.new(); zone:setName("wide zone"); zone:setScale(4, 1, 1)
  zone:addComponent("boxcollider", 1, 1, 1, 0); zone:setTrigger(true)
  zone:addComponent("lua", "report.lua")
  -- 1.5 from the centre: inside the scaled box (half width 2), outside an unscaled one (0.5)
  local probe = gameObject.new(); probe:setName("probe")
  probe:addComponent("lua", "mover.lua"); probe:addComponent("boxcollider", 0.2, 0.2, 0.2, 0)
  local heavy = gameObject.new(); heavy:setName("heavy"); heavy:setPos(0, 0, 20); heavy:setScale(2, 2, 2)
  heavy:addComponent("boxcollider", 1, 1, 1, 1)
  -- a floor with its top at y = -5: the heavy box, 2 high with its scale, rests with its centre at -4
  local floor = gameObject.new(); floor:setPos(0, -6, 20); floor:addComponent("boxcollider", 10, 2, 10, 0)
end
)LUA");
    game.component("mover.lua", R"LUA(
local steps = 0
function fixedupdate()
  steps = steps + 1
  parent:setPos(steps < 10 and -6 or 1.5, 0, 0)
  if steps == 200 then
    local heavy = gameObject.find("heavy")
    local x, y, z = heavy:getScale()
    print(string.format("heavy scale %.2f %.2f %.2f", x, y, z))
    local _, hy = heavy:getPos()
    print(string.format("heavy lands at %.1f", hy))
    util.exitGame()
  end
end
)LUA");
    game.component("report.lua", R"LUA(
function ontriggerenter(o) print(parent:getName() .. " enter " .. o:getName()) end
)LUA");
    auto run = runScene(game, 60);
    EXPECT_TRUE(run.hasLine("wide zone enter probe")) << run.out;
    EXPECT_TRUE(run.hasLine("heavy scale 2.00 2.00 2.00")) << run.out;
    EXPECT_TRUE(run.hasLine("heavy lands at -4.0")) << run.out;
}
