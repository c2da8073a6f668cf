// The engine started the way a player starts it: start-up report, settings, scene script, exit.
#include <gtest/gtest.h>

#include "GameFolder.h"

using orv::test::GameFolder;

TEST(Spine, StartupReportThenSceneStartInitAndExit) {
    GameFolder game;
    // The scene ends its own run with util.exitGame, so a normal pass does not wait for the time
    // limit.
    game.scene(R"(
function start() print("scene start") end
function init() print("scene init"); util.exitGame() end
)");
    auto run = game.run();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const char* inOrder[] = {"Initializing GLEW...", "Initialized GLEW, status (1 == OK, 0 == FAILED):1", "",
                             "Context info:", "----------------------------------"};
    size_t pos = 0;
    for (const char* line : inOrder) {
        // Each search starts where the last match began, so a line printed before its predecessor
        // is not found. The added newline makes the text end its line.
        size_t found = run.out.find(std::string(line) + "\n", pos);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << run.out;
        pos = found;
    }
    // What follows these labels depends on the graphics driver, so the values stay unchecked
    // except for the major version, 4.
    for (const char* prefix : {"GL Vendor : ", "GL Renderer : ", "GL Version (string) : ", "GL Version (integer) : 4.",
                               "GLSL Version : "})
        EXPECT_NE(run.out.find(prefix), std::string::npos) << prefix;
    EXPECT_LT(run.out.find("scene start"), run.out.find("scene init"));
}
