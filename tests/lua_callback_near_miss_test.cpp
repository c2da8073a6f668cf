// A script that defines a near miss of a callback name ("fixedUpdate", "onTriggerEnter",
// "Update", a typo) is told once, on standard error, when its component starts; callbacks named
// right and ordinary helper functions are not. Standard output stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "lua/CallbackNearMiss.h"

using namespace orv::test;

namespace {

struct NearMiss {
    const char* defined;
    const char* called;
};

constexpr NearMiss kNearMisses[] = {
    {"fixedUpdate", "fixedupdate"},      {"onTriggerEnter", "ontriggerenter"}, {"Update", "update"},
    {"Start", "start"},                  {"OnRender", "onrender"},             {"on_destroy", "ondestroy"},
    {"fixed_update", "fixedupdate"},     {"fixedupdte", "fixedupdate"},        {"oncolisionenter", "oncollisionenter"},
    {"onTriggerExt", "ontriggerexit"},   {"onMessage", "onmessage"},           {"raycastResults", "raycastresult"},
    {"INIT", "init"},                    {"onCollisionStay", "oncollisionstay"},
};

// Callbacks named right, and helpers whose names are not callbacks (some near a callback in
// letters, but ordinary words).
constexpr const char* kFine[] = {"update", "fixedupdate", "ontriggerenter", "init", "start", "restart",
                                 "updates", "updateScore", "onStart", "render", "destroy", "stat",
                                 "_update", "sendmessage", "onhit", "trigger", "ondestroyed2x"};

std::string lineFor(const std::string& script, const NearMiss& m) {
    return "Script \"" + script + "\" defines \"" + m.defined + "\", which the engine never calls: did you mean \"" +
           m.called + "\"?";
}

}  // namespace

TEST(CallbackNearMiss, NamesTheCallbackANearMissMeant) {
    for (const NearMiss& m : kNearMisses) {
        const char* found = orv::nearMissedCallback(m.defined);
        ASSERT_NE(found, nullptr) << m.defined;
        EXPECT_STREQ(found, m.called) << m.defined;
    }
    for (const char* name : kFine) EXPECT_EQ(orv::nearMissedCallback(name), nullptr) << name;
}

// The real engine: one component per near miss, each defining it (one at the top level, one in
// "start"), and one component with right names and helpers. Each near miss gives exactly its one
// line on standard error; nothing else gives a line, and nothing of it reaches standard output.
TEST(CallbackNearMiss, EachComponentIsToldOnceOnStandardError) {
    GameFolder game;
    game.settings();
    std::string scene = "local frames = 0\nfunction init()\n";
    for (size_t i = 0; i < std::size(kNearMisses); ++i) {
        const std::string name = "miss" + std::to_string(i) + ".lua";
        // Half of them define the function while starting: a start that defines it counts too.
        const std::string def = std::string("function ") + kNearMisses[i].defined + "() end\n";
        game.component(name, i % 2 == 0 ? def : "function start()\n" + def + "end\n");
        scene += "  gameObject.new():addComponent(\"lua\", \"" + name + "\")\n";
    }
    std::string fine;
    for (const char* name : kFine) fine += std::string("function ") + name + "() end\n";
    game.component("fine.lua", fine);
    game.component("ender.lua", "local n = 0\nfunction update() n = n + 1 if n == 5 then print(\"[end]\") util.exitGame() end end\n");
    scene += "  gameObject.new():addComponent(\"lua\", \"fine.lua\")\n";
    scene += "  gameObject.new():addComponent(\"lua\", \"ender.lua\")\nend\n";
    game.scene(scene);

    EngineRun run = runScene(game);
    ASSERT_TRUE(run.hasLine("[end]")) << run.out << run.err;
    std::vector<std::string> told;
    for (const std::string& line : linesOf(run.err))
        if (line.rfind("Script \"", 0) == 0) told.push_back(line);
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(kNearMisses); ++i)
        expected.push_back(lineFor("miss" + std::to_string(i) + ".lua", kNearMisses[i]));
    std::sort(expected.begin(), expected.end());
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, expected) << run.err;
    EXPECT_EQ(run.out.find("never calls"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("fixedUpdate"), std::string::npos) << run.out;
}
