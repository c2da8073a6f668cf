// Start-up on a display the engine cannot use: no DISPLAY, a display nobody serves, a server
// without OpenGL, a screen whose depth OpenGL's window cannot take, a driver too old. Each ends
// with one "orv: ..." line on standard error that says what to do, and exit code 2, instead of
// SFML's abort, a crash or a start-up that never ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DisplayCheck.h"
#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"

using namespace orv;
using namespace orv::test;

namespace {

// The lines of standard error that the engine wrote itself.
std::vector<std::string> orvLines(const std::string& err) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(err))
        if (line.rfind("orv: ", 0) == 0) lines.push_back(line);
    return lines;
}

// A display number no X server has here (no socket, no lock file).
std::string unusedDisplay() {
    for (int n = 4000 + static_cast<int>(::getpid() % 1000);; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
}

TEST(DisplayCheck, AnUnusableDisplayOrContextEndsStartUpWithOneLine) {
    PrivateDisplay plain("1280x720x24"), shallow("1280x720x16"), noGlx("1280x720x24", {"-extension", "GLX"});
    ASSERT_TRUE(plain.ok() && shallow.ok() && noGlx.ok()) << "could not start Xvfb";
    const std::string nobody = unusedDisplay();
    struct Case {
        std::string environment;
        std::string line;  // how the line starts: what failed and why
    } cases[] = {
        {"env -u DISPLAY", "orv: cannot open the display \"\": DISPLAY is not set; set it to a running X server"},
        {"DISPLAY=" + nobody,
         "orv: cannot open the display \"" + nobody + "\": no X server accepts the connection there; start one "
         "(for example: Xvfb " + nobody + " -screen 0 1280x720x24 &)"},
        {"DISPLAY=nodisplay", "orv: cannot open the display \"nodisplay\": that is not a display name"},
        {"DISPLAY=" + plain.name() + ".3",
         "orv: cannot open the display \"" + plain.name() + ".3\": the X server there has no screen 3"},
        {"DISPLAY=" + noGlx.name(),
         "orv: cannot create an OpenGL context on the display \"" + noGlx.name() +
             "\": the X server offers no OpenGL (it has no GLX extension)"},
        {"DISPLAY=" + shallow.name(),
         "orv: cannot create an OpenGL context on the display \"" + shallow.name() +
             "\": the X server refused the game's window (BadMatch (invalid parameter attributes)) on its 16-bit "
             "screen; give the screen 24 bits per pixel (for example: Xvfb " + shallow.name() +
             " -screen 0 1280x720x24 &)"},
        {"DISPLAY=" + plain.name() + " MESA_GL_VERSION_OVERRIDE=3.0",
         "orv: cannot create an OpenGL context on the display \"" + plain.name() +
             "\": the driver offers OpenGL 3.0 and orv needs 3.1 or newer"},
    };
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        EngineRun run = runOrv(game.path(), "", game.path() + "/run", 30, c.environment + " ALSOFT_DRIVERS=null");
        EXPECT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, DisplayCheck::kExitCode) << run.out << run.err;
        std::vector<std::string> lines = orvLines(run.err);
        EXPECT_EQ(lines.size(), 1u) << run.err;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        }
        // Nothing else started: no context report, no scene.
        EXPECT_EQ(run.out.find("Initializing GLEW..."), std::string::npos) << run.out;
        EXPECT_FALSE(run.hasLine("scene ran")) << run.out;
    }
}

// A start-up that the display ends leaves the files of --record and --profile as they were: an
// earlier recording is not emptied, and no empty file is left where there was none.
TEST(DisplayCheck, AFailedStartKeepsTheRecordingAndProfileFiles) {
    PrivateDisplay plain("640x480x24"), shallow("640x480x16");
    ASSERT_TRUE(plain.ok() && shallow.ok()) << "could not start Xvfb";
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    const std::string recording = game.path() + "/earlier.rec", profile = game.path() + "/earlier.json";
    const std::string newRecording = game.path() + "/new.rec", newProfile = game.path() + "/new.json";
    const std::string recorded = "ORVINPUT an earlier run's recording", profiled = "{\"an earlier\": \"profile\"}";
    for (const std::string& environment :
         {"DISPLAY=" + shallow.name(), "DISPLAY=" + plain.name() + " MESA_GL_VERSION_OVERRIDE=3.0"}) {
        SCOPED_TRACE(environment);
        std::ofstream(recording, std::ios::binary) << recorded;
        std::ofstream(profile, std::ios::binary) << profiled;
        for (const std::string& args : {"--record " + shellQuoted(recording) + " --profile " + shellQuoted(profile),
                                        "--record " + shellQuoted(newRecording) + " --profile " + shellQuoted(newProfile)}) {
            EngineRun run = runOrv(game.path(), args, game.path() + "/run", 30, environment + " ALSOFT_DRIVERS=null");
            EXPECT_FALSE(run.timedOut) << run.out << run.err;
            EXPECT_EQ(run.exitCode, DisplayCheck::kExitCode) << run.out << run.err;
            EXPECT_EQ(orvLines(run.err).size(), 1u) << run.err;
        }
        EXPECT_EQ(readText(recording), recorded);
        EXPECT_EQ(readText(profile), profiled);
        EXPECT_FALSE(std::filesystem::exists(newRecording));
        EXPECT_FALSE(std::filesystem::exists(newProfile));
    }
    // A start that works writes both as before.
    EngineRun run = runOrv(game.path(), "--record " + shellQuoted(recording) + " --profile " + shellQuoted(profile),
                           game.path() + "/run", 30, "DISPLAY=" + plain.name() + " ALSOFT_DRIVERS=null");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("scene ran")) << run.out;
    EXPECT_EQ(readText(recording).rfind("ORVINPUT", 0), 0u);
    EXPECT_NE(readText(recording), recorded);
    EXPECT_EQ(readText(profile).rfind("{", 0), 0u);
    EXPECT_NE(readText(profile), profiled);
}

// The oldest OpenGL the engine runs on starts as usual.
TEST(DisplayCheck, OpenGl31IsEnough) {
    PrivateDisplay display("1280x720x24");
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    EngineRun run = game.run(30, "DISPLAY=" + display.name() + " MESA_GL_VERSION_OVERRIDE=3.1 ALSOFT_DRIVERS=null");
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("scene ran")) << run.out;
    EXPECT_TRUE(orvLines(run.err).empty()) << run.err;
}

// xvfb-run's X server resets when its last client leaves and refuses connections while it does:
// the display check's own connection must not be that last client just before the window opens.
TEST(DisplayCheck, StartsUnderXvfbRun) {
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        EngineRun run = runProgram("xvfb-run", game.path(), "-a -s '-screen 0 640x480x24' " + shellQuoted(ORV_BINARY),
                                   game.path() + "/run", 60, "ALSOFT_DRIVERS=null");
        EXPECT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(run.hasLine("scene ran")) << run.out;
    }
}

// A server that asks for a cookie the engine does not have is there: the line says it refused the
// connection and names XAUTHORITY, not "no X server" with advice to start one. With the cookie
// the same server serves the game.
TEST(DisplayCheck, ARefusedAuthorizationIsToldApartFromNoServer) {
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    const std::string cookies = game.path() + "/cookies", cookie = capture("mcookie");
    ASSERT_EQ(cookie.size(), 32u);
    // The server takes every cookie of its -auth file, whatever display the entry names.
    ASSERT_EQ(std::system(("xauth -q -f " + shellQuoted(cookies) + " add :0 . " + cookie).c_str()), 0);
    PrivateDisplay guarded("640x480x24", {"-auth", cookies});
    ASSERT_TRUE(guarded.ok()) << "could not start Xvfb";
    ASSERT_EQ(std::system(("xauth -q -f " + shellQuoted(cookies) + " add " + guarded.name() + " . " + cookie).c_str()), 0);

    const std::string elsewhere = game.path() + "/no-cookies";
    for (const std::string& xauthority : {std::string("env -u XAUTHORITY HOME=") + shellQuoted(game.path()),
                                          "XAUTHORITY=" + shellQuoted(elsewhere)}) {
        SCOPED_TRACE(xauthority);
        EngineRun run = runOrv(game.path(), "", game.path() + "/refused", 30,
                               xauthority + " DISPLAY=" + guarded.name() + " ALSOFT_DRIVERS=null");
        EXPECT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, DisplayCheck::kExitCode) << run.out << run.err;
        std::vector<std::string> lines = orvLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        const std::string start = "orv: cannot open the display \"" + guarded.name() +
                                  "\": the X server there refused the connection (not authorized: ";
        EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("set XAUTHORITY to the file holding the server's cookie"), std::string::npos) << lines[0];
        if (xauthority.rfind("XAUTHORITY=", 0) == 0)
            EXPECT_NE(lines[0].find("XAUTHORITY names " + elsewhere + ","), std::string::npos) << lines[0];
        else
            EXPECT_NE(lines[0].find("XAUTHORITY is not set"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("start one"), std::string::npos) << lines[0];
        EXPECT_FALSE(run.hasLine("scene ran")) << run.out;
    }

    EngineRun served = runOrv(game.path(), "", game.path() + "/served", 30,
                              "XAUTHORITY=" + shellQuoted(cookies) + " DISPLAY=" + guarded.name() + " ALSOFT_DRIVERS=null");
    EXPECT_EQ(served.exitCode, 0) << served.out << served.err;
    EXPECT_TRUE(served.hasLine("scene ran")) << served.out;
}

TEST(DisplayCheck, ContextDecision) {
    struct Case {
        bool current;
        unsigned major, minor;
        const char* problem;  // how the line goes on after the display, or "" for none
    } cases[] = {
        {true, 4, 5, ""},
        {true, 3, 1, ""},
        {true, 10, 0, ""},
        {true, 3, 0, "the driver offers OpenGL 3.0 and orv needs 3.1 or newer; "},
        {true, 2, 1, "the driver offers OpenGL 2.1 and orv needs 3.1 or newer; "},
        {false, 4, 5, "the driver gave the window no context that works; "},
        {false, 0, 0, "the driver gave the window no context that works; "},
    };
    for (const Case& c : cases) {
        std::string problem = DisplayCheck::contextProblem(":7", c.current, c.major, c.minor);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.major << "." << c.minor;
        } else {
            std::string start = std::string("cannot create an OpenGL context on the display \":7\": ") + c.problem;
            EXPECT_EQ(problem.rfind(start, 0), 0u) << problem;
        }
    }
}

}  // namespace
