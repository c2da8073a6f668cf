// Where the engine's globals exist, as docs/scripting.md says it, against a run: none at the top
// level of the scene script or of a component script (they appear when the script's component
// starts), every one from `start` on; and `util.textSize` gives one answer in each place the
// reference names for it.
#include <gtest/gtest.h>

#include "DocsReference.h"
#include "EngineCommand.h"
#include "GameFolder.h"

using namespace orv::test;

namespace {

// Prints which of the reference's globals a script sees, at its top level and in its callbacks.
std::string probe(const std::string& who, const std::set<std::string>& globals, const std::string& callbacks) {
    std::string names;
    for (const std::string& g : globals) names += "\"" + g + "\", ";
    return std::string(kShow) + "local names = {" + names + "}\n" +
           "local function report(where)\n"
           "  local present = {}\n"
           "  for _, n in ipairs(names) do if rawget(_G, n) ~= nil then present[#present + 1] = n end end\n"
           "  print(\"[globals] " + who + " \" .. where .. \": [\" .. table.concat(present, \" \") .. \"]\")\n"
           "end\n"
           "report(\"top\")\n"
           "local ok, err = pcall(function() return util.screenSize() end)\n"
           "print(\"[top] " + who + " \" .. tostring(ok) .. \" \" .. tostring(err))\n" +
           callbacks;
}

}  // namespace

TEST(DocsScriptGlobals, TheyAppearWhenTheComponentStartsNotAtTheTopOfAScript) {
    std::string docsFolder = sourceDir() + "/docs";
    DocsReference docs = readDocsReference(docsFolder, {"util"});
    ASSERT_GE(docs.globals.size(), 8u);
    std::string all;
    for (const std::string& g : docs.globals) all += (all.empty() ? "" : " ") + g;

    GameFolder game;
    game.scene(probe("scene", docs.globals, R"LUA(
function start() report("start"); show("[textSize] scene start", util.textSize("Width", 24)) end
function init()
  report("init"); show("[textSize] scene init", util.textSize("Width", 24))
  gameObject.new():addComponent("lua", "probe.lua")
end
)LUA"));
    game.component("probe.lua", probe("component", docs.globals, R"LUA(
function start() report("start"); show("[textSize] component start", util.textSize("Width", 24)) end
function update() show("[textSize] component update", util.textSize("Width", 24)); util.exitGame() end
)LUA"));
    EngineRun run = runScene(game);

    for (const char* who : {"scene", "component"}) {
        std::string w = who;
        EXPECT_TRUE(run.hasLine("[globals] " + w + " top: []")) << run.out;
        EXPECT_TRUE(run.hasLine("[globals] " + w + " start: [" + all + "]")) << run.out;
    }
    EXPECT_TRUE(run.hasLine("[globals] scene init: [" + all + "]")) << run.out;

    // The error the reference quotes for an engine global used at a script's top level.
    const std::string quoted = "attempt to index a nil value (global 'util')";
    std::string scripting = readText(docsFolder + "/scripting.md");
    EXPECT_NE(scripting.find(quoted), std::string::npos);
    int topErrors = 0;
    for (const std::string& line : linesOf(run.out)) {
        if (line.rfind("[top] ", 0) != 0) continue;
        ++topErrors;
        EXPECT_NE(line.find(" false lua/"), std::string::npos) << line;
        EXPECT_NE(line.find(quoted), std::string::npos) << line;
    }
    EXPECT_EQ(topErrors, 2) << run.out;

    // util.textSize: one answer in every place the reference names, and the reference names no
    // place where the library does not exist yet.
    std::string answer;
    for (const std::string& line : linesOf(run.out)) {
        if (line.rfind("[textSize] ", 0) != 0) continue;
        std::string value = line.substr(line.find(": ") + 2);
        if (answer.empty()) answer = value;
        EXPECT_EQ(value, answer) << line;
    }
    EXPECT_FALSE(answer.empty()) << run.out;
    for (const DocsEntry& e : docs.entries) {
        if (e.name != "util.textSize") continue;
        for (const std::string& text : e.details)
            EXPECT_EQ(text.find("at the top of the scene script"), std::string::npos) << e.where << ": " << text;
    }
}
