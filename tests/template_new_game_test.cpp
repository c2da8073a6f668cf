// `orv --new FOLDER`: a small game that runs as it is, and the folders it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "TemplateGame.h"
#include "core/DefaultFont.h"
#include "tools/NewGame.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

constexpr int kUsageError = 2;

// What a new game holds: its scripts, the default shaders, the fallback assets, its own assets
// and the font.
constexpr const char* kGameFiles[] = {
    "lua/settings.lua",   "lua/scene.lua",      "lua/components/crate.lua", "lua/components/viewer.lua", "shaders/litsn.vs",
    "shaders/litsn.fs",   "shaders/lighting.glsl", "shaders/litsntp.fs",    "shaders/litsnfluor.fs",
    "meshes/error.obj",   "textures/error.dds", "sounds/error.wav",         "meshes/floor.obj",
    "meshes/crate.obj",   "textures/crate/diffuse.dds", "textures/floor/normal.dds", "sounds/thud.wav",
    "fonts/arial.ttf",
};

bool bright(sf::Color c) { return c.r + c.g + c.b > 120; }
bool white(sf::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }

}  // namespace

TEST(NewGame, WritesAGameThatRunsAsItIs) {
    GameFolder elsewhere;
    EngineRun made = runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    EXPECT_TRUE(made.hasLine("Created a new game in mygame")) << made.out;
    EXPECT_TRUE(made.err.empty()) << made.err;
    const fs::path game = fs::path(elsewhere.path()) / "mygame";
    for (const char* file : kGameFiles) {
        EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
        EXPECT_GT(fs::file_size(game / file), 0u) << file;
    }
    // The font is a copy of the system's, so the folder can be moved or archived whole.
    EXPECT_FALSE(fs::is_symlink(game / "fonts/arial.ttf"));

    Screenshot shot;
    EngineRun run =
        playUntil(ORV_BINARY, elsewhere.path(), "mygame", "newgame-test", elsewhere.path() + "/play", {kFirstLanding}, &shot);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    expectLines(run, {"[crate] ready", kFirstLanding});
    for (const char* trouble : {"Error loading", "Lua error", "Error LUA_", "not defined in settings.lua", "Fallback asset"})
        EXPECT_EQ(run.out.find(trouble), std::string::npos) << trouble << "\n" << run.out;
    EXPECT_EQ(run.err.find("Error loading font"), std::string::npos) << run.err;

    ASSERT_FALSE(shot.empty()) << shot.error;
    ASSERT_EQ(shot.width, 960u);
    ASSERT_EQ(shot.height, 540u);
    // The lit crate and floor fill the middle of the picture; the corners past the floor stay dark.
    int w = static_cast<int>(shot.width), h = static_cast<int>(shot.height);
    int middle = shot.count(w / 3, h / 3, 2 * w / 3, 2 * h / 3, bright);
    EXPECT_GT(middle, (w / 3) * (h / 3) / 8) << "the middle is dark";
    EXPECT_EQ(shot.count(0, h - 60, 150, h, bright), 0) << "the bottom left corner is lit";
    EXPECT_EQ(shot.count(w - 150, 80, w, 200, bright), 0) << "the top right is lit";
    // The label's white letters, top left.
    EXPECT_GT(shot.count(20, 15, 420, 70, white), 200) << "no text at the top left";
    if (HasFailure()) {
        shot.save("/tmp/newgame-test.png");
        ADD_FAILURE() << "the window's picture: /tmp/newgame-test.png";
    }
}

TEST(NewGame, RefusesAFolderInUseAndBadArguments) {
    GameFolder elsewhere;
    elsewhere.write("full/keep.txt", "mine");
    elsewhere.write("afile", "not a folder");
    fs::create_directory(fs::path(elsewhere.path()) / "empty");
    struct Case {
        const char* args;
        int exitCode;
        const char* message;  // on standard error; "" for none
    } cases[] = {
        {"--new full", kUsageError, "orv: cannot create a game in 'full': the folder exists and is not empty"},
        {"--new afile", kUsageError, "orv: cannot create a game in 'afile': it exists and is not a folder"},
        {"--new", kUsageError, "orv: option --new needs a FOLDER"},
        {"--new x --watch", kUsageError, "orv: --new FOLDER writes a game and exits"},
        {"--new x game", kUsageError, "orv: --new FOLDER writes a game and exits"},
        {"--new empty", 0, ""},
        {"--new deeper/still/new", 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EngineRun run = runOrv(elsewhere.path(), c.args, elsewhere.path() + "/case" + std::to_string(++n));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        if (*c.message) EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        else EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_EQ(run.out.find("Initializing GLEW"), std::string::npos) << "a window opened";
    }
    EXPECT_EQ(readText(elsewhere.path() + "/full/keep.txt"), "mine");
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "full/lua"));
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "x"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(elsewhere.path()) / "empty/lua/scene.lua"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(elsewhere.path()) / "deeper/still/new/lua/scene.lua"));
}

TEST(NewGame, AnOrvWithoutItsTemplateSaysSoAndWritesNothing) {
    GameFolder elsewhere;
    // The binary alone, with neither ../share/orv/template nor template/ beside it.
    const fs::path lone = fs::path(elsewhere.path()) / "bin" / "orv";
    fs::create_directories(lone.parent_path());
    fs::copy_file(ORV_BINARY, lone);
    EngineRun run = runProgram(lone.string(), elsewhere.path(), "--new mygame", elsewhere.path() + "/lone");
    EXPECT_EQ(run.exitCode, kUsageError) << run.out << run.err;
    EXPECT_NE(run.err.find("orv: cannot create a game: the game template is not installed"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "mygame"));
}

// The last line of `orv --new` names the command that runs the new game from where --new was run:
// `orv FOLDER` only when that is the `orv` the PATH finds, else the program as it was started.
// Each command is checked the way the shell would run it, from the same folder and PATH.
TEST(NewGame, SaysTheCommandThatRunsTheGameFromWhereItWasMade) {
    GameFolder home;
    const fs::path here(home.path());
    // The engine under other names: a link in "bin" and in "my bin"; "other" holds an unrelated
    // program called orv.
    for (const char* folder : {"bin", "my bin"}) {
        fs::create_directories(here / folder);
        fs::create_symlink(ORV_BINARY, here / folder / "orv");
    }
    home.write("other/orv", "#!/bin/sh\necho another orv\n");
    fs::permissions(here / "other/orv", fs::perms::owner_all, fs::perm_options::add);
    const std::string plainPath = "/usr/bin:/bin";
    struct Case {
        const char* program;  // as typed: a shell word
        std::string path;     // the PATH it was run with
        const char* folder;   // as typed
        const char* shown;    // the program in the last line printed, "Run it with: SHOWN FOLDER"
    } cases[] = {
        {"bin/orv", plainPath, "mygame", "bin/orv"},
        {"./bin/orv", plainPath, "second", "./bin/orv"},
        {"orv", home.path() + "/bin:" + plainPath, "third", "orv"},
        {"bin/orv", home.path() + "/other:" + plainPath, "fourth", "bin/orv"},
        {"'my bin/orv'", plainPath, "'my game'", "'my bin/orv'"},
        {"bin/orv", home.path() + "/bin:" + plainPath, "deeper/fifth", "orv"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " --new " + c.folder + " with PATH=" + c.path);
        const std::string base = home.path() + "/case" + std::to_string(++n);
        const std::string env = "PATH=" + shellQuoted(c.path);
        std::string command = "cd " + shellQuoted(home.path()) + " && " + env + " " + c.program + " --new " + c.folder +
                              " >" + shellQuoted(base + ".out") + " 2>" + shellQuoted(base + ".err") + " </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << readText(base + ".err");
        const std::vector<std::string> lines = linesOf(readText(base + ".out"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string("Run it with: ") + c.shown + " " + c.folder);
        // That program, run from the same folder with the same PATH, is this engine.
        const std::string help = capture("cd " + shellQuoted(home.path()) + " && " + env + " " + c.shown + " --help");
        EXPECT_NE(help.find("--new FOLDER"), std::string::npos) << c.shown << ": " << help;
    }
}

// Without Liberation Sans the game is still written, and the note says what the engine will do:
// draw its texts in the system's sans font (what the engine falls back to) until a font is added.
TEST(NewGame, WithoutLiberationSansTheNoteNamesTheSystemFontTextsUse) {
    GameFolder home;
    const std::string templateFolder = orv::findTemplateFolder(ORV_BINARY);
    ASSERT_FALSE(templateFolder.empty());
    const std::string systemFont = orv::systemSansFontFile();
    ASSERT_FALSE(systemFont.empty()) << "no system font on this machine";
    std::ostringstream notes;
    std::string error;
    const std::string folder = home.path() + "/mygame";
    ASSERT_TRUE(orv::writeNewGame(folder, templateFolder, notes, error, {home.path() + "/no-such-font.ttf"})) << error;
    EXPECT_FALSE(fs::exists(fs::path(folder) / "fonts/arial.ttf"));
    EXPECT_EQ(notes.str(), "orv: no Liberation Sans font found on this system (package fonts-liberation): the game's texts "
                           "use the system font " + systemFont + " until a TrueType font is put at " + folder +
                           "/fonts/arial.ttf\n");

    // And so the engine does: the game's label is drawn, in that font.
    Screenshot shot;
    EngineRun run = playUntil(ORV_BINARY, home.path(), "mygame", "newgame-font-test", home.path() + "/play", {kFirstLanding}, &shot);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("Font file fonts/arial.ttf cannot be opened: texts use the system font " + systemFont + " instead"))
        << run.out;
    ASSERT_FALSE(shot.empty()) << shot.error;
    EXPECT_GT(shot.count(20, 15, 420, 70, white), 200) << "no text at the top left";
}
