// The command line as a user types it: help, mistakes (a message and a non-zero exit before any
// window opens) and the game folder argument.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "Release.h"

using namespace orv::test;

namespace {

// Runs the engine with one command line after another and judges it from outside, by exit code,
// standard output, standard error and the files it leaves. Each test sets up its own GameFolder,
// fills it with the files the case needs, and passes it to runOrv as the folder to start in or
// names it in the arguments. Refusals must exit with kUsageError and name the mistake on standard
// error, while accepted command lines must exit with 0. openedWindow adds the check that a refusal
// came before the window work began.
constexpr int kUsageError = 2;

// Judges by text alone: the engine's standard output must hold this exact message once it starts
// on its window. The callers expect false, so if the engine's wording changes, change it here too,
// or those checks pass whatever the engine does.
bool openedWindow(const EngineRun& run) { return run.out.find("Initializing GLEW...") != std::string::npos; }

}  // namespace

TEST(CommandLine, HelpPrintsUsageAndExitsZero) {
    GameFolder game;
    EngineRun run = runOrv(game.path(), "--help", game.path() + "/help");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 can match only at the very start, so nothing may be printed ahead of
    // the usage line.
    EXPECT_EQ(run.out.rfind("Usage: orv [options] [GAME_FOLDER]\n", 0), 0u) << run.out;
    for (const char* option : {"--help", "--inspect", "--watch", "--record FILE", "--replay FILE", "--fast", "--profile FILE"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    // The end of the options, and the environment the engine reads.
    EXPECT_NE(run.out.find("\n  --               take what follows as the game folder"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nEnvironment:\n  ORV_GAMEPAD_FEED=FILE\n"), std::string::npos) << run.out;
    EXPECT_FALSE(openedWindow(run));
}

// What the help names, docs/tools.md explains: each environment variable and the `--`.
TEST(CommandLine, TheHelpAndTheDocsNameTheSameEnvironment) {
    GameFolder game;
    EngineRun run = runOrv(game.path(), "--help", game.path() + "/help");
    const std::string tools = readText(sourceDir() + "/docs/tools.md");
    ASSERT_FALSE(tools.empty());
    // The lines below "Environment:" that start with a variable's name: "  NAME=VALUE".
    int named = 0;
    bool inEnvironment = false;
    for (const std::string& line : linesOf(run.out)) {
        if (line == "Environment:") inEnvironment = true;
        // Skips the lines up to the header and any that lack exactly two spaces followed by a
        // capital, such as further-indented text. The size test comes first because line[2] is
        // read last, and the cast is there because isupper is undefined for a negative char.
        if (!inEnvironment || line.size() < 3 || line.compare(0, 2, "  ") != 0 || !std::isupper(static_cast<unsigned char>(line[2]))) continue;
        // For "  ORV_GAMEPAD_FEED=FILE" the '=' is at 18, so 16 characters from position 2 give
        // ORV_GAMEPAD_FEED.
        const std::string name = line.substr(2, line.find('=') - 2);
        // The backquotes are part of the search, so a longer name that merely contains this one
        // does not count.
        EXPECT_NE(tools.find("`" + name + "`"), std::string::npos) << name << " is not in docs/tools.md";
        ++named;
    }
    // Without this the loop could find no variable at all, after a change to the help's layout for
    // instance, and the test would still pass.
    EXPECT_GE(named, 1) << run.out;
    EXPECT_NE(tools.find("Everything after `--` is taken as the game folder"), std::string::npos);
}

// The version is the changelog's newest entry's, as the package's.
TEST(CommandLine, VersionPrintsTheReleaseAndExitsZero) {
    GameFolder game;
    // Stops here on an empty version, since the comparison below would otherwise be made against
    // "orv " with nothing after it.
    ASSERT_FALSE(releaseVersion().empty());
    EngineRun run = runOrv(game.path(), "--version", game.path() + "/version");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "orv " + releaseVersion() + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(openedWindow(run));
}

TEST(CommandLine, MistakesGiveAClearErrorAndANonZeroExit) {
    GameFolder game;
    game.write("afile", "not a folder");
    game.write("noscene/notes.txt", "a folder without the game's scripts");
    // Has the scene script but no lua/components/, so it gets past the first check and reaches the
    // second; noscene lacks both and is refused for the script.
    game.write("nocomponents/lua/scene.lua", "function init() end\n");
    // message is looked for anywhere in standard error, so it may be just the beginning of a
    // longer text, as in the two "is not a game folder" cases.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--bogus", "orv: unknown option --bogus"},
        {"-x .", "orv: unknown option -x"},
        {"/nonexistent/orv/folder", "orv: game folder '/nonexistent/orv/folder' does not exist"},
        {"afile", "orv: game folder 'afile' is not a folder"},
        {"noscene", "orv: 'noscene' is not a game folder: it has no lua/scene.lua; a game folder holds lua/scene.lua "
                    "(the scene script, whose function init builds the scene), the folder lua/components/"},
        {"nocomponents", "orv: 'nocomponents' is not a game folder: it has no folder lua/components/; a game folder"},
        {". .", "orv: more than one game folder given (., .)"},
        {"--record", "orv: option --record needs a FILE"},
        {"--replay", "orv: option --replay needs a FILE"},
        {"--fast", "orv: --fast needs --replay FILE"},
        {"--record a.rec --replay b.rec", "orv: --record and --replay cannot be used together"},
        {"--replay missing.rec", "orv: cannot read the recording "},
        {"--record /nonexistent/dir/a.rec", "orv: cannot write the recording /nonexistent/dir/a.rec"},
        {"--profile", "orv: option --profile needs a FILE"},
        {"--profile /nonexistent/dir/t.json", "orv: cannot write the profile /nonexistent/dir/t.json"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The counter gives every run a path of its own, from case1 to case15, so that no run
        // shares one with another.
        EngineRun run = runOrv(game.path(), c.args, game.path() + "/case" + std::to_string(++n));
        EXPECT_EQ(run.exitCode, kUsageError) << run.out << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Try 'orv --help' for the options."), std::string::npos) << run.err;
        EXPECT_FALSE(openedWindow(run)) << run.out;
    }
}

TEST(CommandLine, TheCurrentFolderWithoutASceneIsRefusedBeforeAnyWindow) {
    GameFolder game;
    game.write("lua/scene.lua", "");
    // Takes away only the script and leaves the folder lua/ in place, so the refusal has to come
    // from the missing file.
    std::filesystem::remove(game.path() + "/lua/scene.lua");
    EngineRun run = runOrv(game.path(), "", game.path() + "/cwd");
    EXPECT_EQ(run.exitCode, kUsageError) << run.out << run.err;
    // No folder was typed, so the message must give the current one by its full path.
    EXPECT_NE(run.err.find("orv: '" + game.path() + "' is not a game folder: it has no lua/scene.lua"), std::string::npos)
        << run.err;
    EXPECT_FALSE(openedWindow(run)) << run.out;
}

TEST(CommandLine, RunsTheGameInTheFolderGiven) {
    GameFolder game, elsewhere;
    // The line printed proves that this folder's scene and component were both loaded, as the name
    // comes from the scene. exitGame then ends the run, which has no user to close it.
    game.component("hello.lua", "function start() print('hello from ' .. parent:getName()) util.exitGame() end\n");
    game.scene(R"(
function init() local o = gameObject.new(); o:setName("Greeter"); o:addComponent("lua", "hello.lua") end
)");
    // An absolute path, from another folder (whose own scene would print nothing).
    EngineRun run = runOrv(elsewhere.path(), shellQuoted(game.path()), elsewhere.path() + "/abs");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("hello from Greeter")) << run.out;

    // A relative path, with an option before it.
    std::filesystem::path parent = std::filesystem::path(game.path()).parent_path();
    // The bare folder name means something only from its parent, which is why the next run starts
    // there. --watch takes no value, so the name after it must still be read as the game folder.
    std::string relative = std::filesystem::path(game.path()).filename().string();
    run = runOrv(parent.string(), "--watch " + shellQuoted(relative), elsewhere.path() + "/rel");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("hello from Greeter")) << run.out;

    // Without a folder: the current directory, as always.
    run = runOrv(game.path(), "", elsewhere.path() + "/cwd");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("hello from Greeter")) << run.out;
}

// Two file options naming one file are refused before anything is opened: a replay would write its
// trace over the recording, a recording and a trace would share one file. The same file is found
// however it is named: the same path written otherwise, a symbolic link (also one whose target does
// not exist yet), a hard link.
TEST(CommandLine, TwoFileOptionsNamingOneFileAreRefusedAndTheFileIsLeftAlone) {
    namespace fs = std::filesystem;
    GameFolder game;
    game.component("quit.lua", "function start() util.exitGame() end\n");
    game.scene(R"(function init() gameObject.new():addComponent("lua", "quit.lua") end)");
    // A real recording is needed, as the last run of this test replays it and must succeed.
    EngineRun recorded = runOrv(game.path(), "--record run.rec", game.path() + "/recorded", 60);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out << recorded.err;
    const std::string recording = readText(game.path() + "/run.rec");
    ASSERT_FALSE(recording.empty());
    fs::create_directories(game.path() + "/sub");
    fs::create_symlink("run.rec", game.path() + "/link.rec");
    // A hard link has a path of its own that resolves to no other, so comparing resolved paths
    // cannot reveal this pair; the files themselves must be compared.
    fs::create_hard_link(game.path() + "/run.rec", game.path() + "/hard.rec");
    // The target is relative to the link's own folder and does not exist, so there is no file yet
    // to compare, only the name the link leads to.
    fs::create_symlink("target.json", game.path() + "/dangling.json");
    game.write("kept.txt", "not to be written over");

    // args and message are std::string because one case builds them from the game folder's path at
    // run time.
    struct Case {
        std::string args;
        std::string message;
        const char* file;      // the file that must stay as it was
        const char* notMade;   // a file that must not be created, or null
    } cases[] = {
        {"--replay run.rec --fast --profile run.rec", "--replay run.rec and --profile run.rec", "run.rec", nullptr},
        {"--profile ./run.rec --replay run.rec", "--replay run.rec and --profile ./run.rec", "run.rec", nullptr},
        {"--replay run.rec --profile sub/../run.rec", "--replay run.rec and --profile sub/../run.rec", "run.rec", nullptr},
        {"--replay run.rec --profile " + shellQuoted(game.path() + "/run.rec"), "--replay run.rec and --profile " + game.path() + "/run.rec",
         "run.rec", nullptr},
        {"--replay link.rec --profile run.rec", "--replay link.rec and --profile run.rec", "run.rec", nullptr},
        {"--replay run.rec --profile hard.rec", "--replay run.rec and --profile hard.rec", "run.rec", nullptr},
        {"--record kept.txt --profile kept.txt", "--record kept.txt and --profile kept.txt", "kept.txt", nullptr},
        {"--record new.rec --profile ./new.rec", "--record new.rec and --profile ./new.rec", "run.rec", "new.rec"},
        {"--record dangling.json --profile target.json", "--record dangling.json and --profile target.json", "run.rec",
         "target.json"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Read afresh for each case because the file to protect differs: kept.txt in one, run.rec
        // in the others.
        const std::string before = readText(game.path() + "/" + c.file);
        EngineRun run = runOrv(game.path(), c.args, game.path() + "/same" + std::to_string(++n), 60);
        EXPECT_EQ(run.exitCode, kUsageError) << run.out << run.err;
        // The message quotes both paths as typed and puts --replay ahead of --profile even when
        // --profile was typed first, as the second case shows.
        EXPECT_NE(run.err.find("orv: " + c.message + " name the same file"), std::string::npos) << run.err;
        EXPECT_FALSE(openedWindow(run)) << run.out;
        EXPECT_EQ(readText(game.path() + "/" + c.file), before);
        // For these two cases the shared file does not exist beforehand, so the proof that nothing
        // was opened is that it is still absent; run.rec is only a bystander there.
        if (c.notMade != nullptr) {
            EXPECT_FALSE(fs::exists(game.path() + "/" + c.notMade));
        }
    }
    // Different files are taken as before.
    EngineRun run = runOrv(game.path(), "--replay link.rec --fast --profile trace.json", game.path() + "/different", 60);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The counterpart of the refusals: replaying through the link leaves the recording as it was
    // at the start, and the trace goes to its own file.
    EXPECT_EQ(readText(game.path() + "/run.rec"), recording);
    EXPECT_FALSE(readText(game.path() + "/trace.json").empty());
}
