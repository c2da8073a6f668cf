// `orv --bundle OUTPUT_FOLDER [GAME_FOLDER]`: a game made with `orv --new` packed for players as a
// Debian package and a .tar.gz; the archive's launcher runs the game from any working directory,
// and what only the author uses (version control, editor files, recordings, traces, the output
// folder) stays out of both.
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "TemplateGame.h"
#include "XWindow.h"
#include "Version.h"
#include "tools/BundleNames.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// The exit code when the arguments or the game itself are refused. A run that fails for another
// reason, such as a missing tool, ends with 1.
constexpr int kUsageError = 2;

// Everything a `--new` game holds in its folder, as it must reach the player.
constexpr const char* kGameFiles[] = {
    "lua/settings.lua", "lua/scene.lua",      "lua/components/crate.lua", "shaders/litsn.vs", "meshes/crate.obj",
    "textures/error.dds", "sounds/thud.wav", "fonts/arial.ttf",
};

// Files planted in the game folder that are not the game: a path with one of these parts must
// not be packed.
constexpr const char* kLeftOut[] = {".git", ".luarc.json", ".luacheckrc", "meta", ".vscode", "crate.lua~",
                                    "first.rec", "frames.json", "dist"};

// Output of a command run through the shell (the test's own commands only).
std::string capture(const std::string& command) {
    // Collects standard output only, unless the command redirects the rest into it, and drops the
    // exit status. A command that fails without printing gives an empty string, which is how the
    // callers test for an installed program.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Compares whole path components: 'meta' matches meta/orv.lua but not metal.lua, and '.git' does
// not match .gitignore.
bool hasLeftOutPart(const std::string& path) {
    for (const auto& part : fs::path(path))
        for (const char* name : kLeftOut)
            if (part == name) return true;
    return false;
}

// Makes a recording (--record) and a trace (--profile) of a short scene that ends itself, and
// moves them into the game folder under names that nothing but their contents gives away.
void plantRecordingAndTrace(const fs::path& game) {
    // A game of its own, so that recording does not touch the game to be bundled. Its scene
    // attaches quit.lua, which counts updates and ends the game on the third.
    GameFolder scratch;
    scratch.scene("function init() local o = gameObject.new(); o:addComponent(\"lua\", \"quit.lua\") end\n");
    scratch.component("quit.lua", "local frames = 0\nfunction update() frames = frames + 1\n"
                                  "  if frames == 3 then util.exitGame() end end\n");
    EngineRun recorded = runOrv(scratch.path(), "--record run.rec --profile trace.json .", scratch.path() + "/rec");
    // An ASSERT leaves only this helper, so the caller has to ask HasFatalFailure before it goes
    // on.
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out << recorded.err;
    fs::create_directories(game / "runs");
    fs::copy_file(fs::path(scratch.path()) / "run.rec", game / "runs/first.rec");
    fs::copy_file(fs::path(scratch.path()) / "trace.json", game / "lua/frames.json");
    // The bundler is to know both files by their contents, so they must really hold some; an empty
    // file would test nothing.
    ASSERT_GT(fs::file_size(game / "runs/first.rec"), 16u);
    ASSERT_GT(fs::file_size(game / "lua/frames.json"), 100u);
}

// The author's files that are not the game.
void plantAuthorFiles(const fs::path& game) {
    // Creates the parent folders as needed, because a stream opens no file in a folder that does
    // not exist.
    auto write = [&](const std::string& relative, const std::string& text) {
        fs::create_directories((game / relative).parent_path());
        std::ofstream(game / relative) << text;
    };
    write(".git/HEAD", "ref: refs/heads/main\n");
    write(".git/objects/ab/cdef", "x");
    write(".luarc.json", "{}\n");
    write(".luacheckrc", "std = 'lua53'\n");
    write("meta/orv.lua", "---@meta\n");
    write(".vscode/settings.json", "{}\n");
    write("lua/components/crate.lua~", "-- an editor's backup\n");
    // A bundle made earlier into a folder inside the game.
    write("dist/old_0.0.1_amd64.deb", "old");
}

// Lists folders as well as files, relative to root, so an empty .git folder that was packed would
// be noticed too.
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files.push_back(fs::relative(entry.path(), root).string());
    return files;
}

}  // namespace

// Bundles one new game and then checks both results as a player would meet them: the archive is
// unpacked and its launcher run, the package is inspected and extracted but not installed.
TEST(Bundle, PacksANewGameForPlayers) {
    GameFolder work;
    const fs::path root = work.path();
    // The space and the exclamation mark test the quoting of paths all the way through, and the
    // package name made from them: my-game.
    ASSERT_EQ(runOrv(work.path(), "--new 'My Game!'", work.path() + "/new").exitCode, 0);
    const fs::path game = root / "My Game!";
    plantAuthorFiles(game);
    plantRecordingAndTrace(game);
    // Stops here if an assertion failed inside the helper; otherwise the bundle would be tested
    // without the recording and the trace.
    if (HasFatalFailure()) return;

    // Bundled into a folder inside the game, from another working directory.
    EngineRun bundled = runOrv(work.path(), "--bundle 'My Game!/dist' 'My Game!'", work.path() + "/bundle", 300);
    ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
    // The package follows Debian's pattern name_version_architecture, the archive joins its parts
    // with hyphens. Both use the cleaned name, not the folder's.
    const fs::path deb = game / "dist/my-game_0.1.0_amd64.deb";
    const fs::path archive = game / "dist/my-game-0.1.0-linux-x86_64.tar.gz";
    ASSERT_TRUE(fs::is_regular_file(deb)) << bundled.out;
    ASSERT_TRUE(fs::is_regular_file(archive)) << bundled.out;
    EXPECT_NE(bundled.out.find("Bundled my-game 0.1.0"), std::string::npos) << bundled.out;

    // The archive unpacks to my-game/ with the game's files and none of the author's.
    const fs::path players = root / "players";
    fs::create_directories(players);
    ASSERT_EQ(std::system(("tar -xzf " + shellQuoted(archive.string()) + " -C " + shellQuoted(players.string())).c_str()), 0);
    // The archive may hold one top folder only, so that unpacking it does not scatter files around
    // the player's folder.
    for (const auto& entry : fs::directory_iterator(players)) EXPECT_EQ(entry.path().filename(), "my-game");
    const fs::path unpacked = players / "my-game";
    for (const char* file : kGameFiles) EXPECT_TRUE(fs::is_regular_file(unpacked / "game_files" / file)) << file;
    // The paths are relative to the unpacked folder, so a temporary folder further up cannot match
    // one of the left-out names by chance.
    for (const std::string& file : filesUnder(unpacked)) EXPECT_FALSE(hasLeftOutPart(file)) << file << " is packed";
    const fs::path launcher = unpacked / "my-game";
    ASSERT_TRUE(fs::is_regular_file(launcher));
    // The executable bit has to survive packing and unpacking, or the player could not start the
    // launcher directly.
    EXPECT_NE(fs::status(launcher).permissions() & fs::perms::owner_exec, fs::perms::none);

    // A library the system lacks: the launcher names it and its package and does not start.
    // (A stand-in ldd on the PATH reports it missing.)
    const fs::path fakeBin = root / "fakebin";
    fs::create_directories(fakeBin);
    // Prints one line in the form ldd uses for a library it cannot find: a tab, the name, an arrow
    // and 'not found'. The backslashes are doubled so that the shell's printf, not C++, turns them
    // into a tab and a line break.
    std::ofstream(fakeBin / "ldd") << "#!/bin/sh\nprintf '\\tlibsfml-graphics.so.2.5 => not found\\n'\n";
    fs::permissions(fakeBin / "ldd", fs::perms(0755));
    EngineRun lacking = runProgram(launcher.string(), root.string(), "", root.string() + "/lacking", 30,
                                   "PATH=" + shellQuoted(fakeBin.string()) + ":\"$PATH\"");
    // 127 is the code shells use for a command that could not be found, and differs from the codes
    // 1 and 2 of orv itself.
    EXPECT_EQ(lacking.exitCode, 127) << lacking.out << lacking.err;
    EXPECT_NE(lacking.err.find("libsfml-graphics.so.2.5"), std::string::npos) << lacking.err;
    // The file name is turned into the name of the Debian package: libsfml-graphics.so.2.5 comes
    // from libsfml-graphics2.5.
    EXPECT_NE(lacking.err.find("sudo apt install libsfml-graphics2.5"), std::string::npos) << lacking.err;
    // A running game prints lines with [crate], so their absence shows that the engine was not
    // started.
    EXPECT_EQ(lacking.out.find("[crate]"), std::string::npos) << lacking.out;

    // The launcher runs the game from another working directory until the crate lands.
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    // findWindow looks for this name further down, so it has to be set before the launcher starts
    // the game.
    setWindowName((unpacked / "game_files").string(), "bundle-test");
    const std::string output = root.string() + "/play";
    // runProgram returns only when the game has ended. It runs on a second thread so that this one
    // can follow the output file and close the window meanwhile.
    auto running = std::async(std::launch::async,
                              [&] { return runProgram(launcher.string(), elsewhere.string(), "", output, 90); });
    // Gives the position of the line, from which the wait for the landing goes on, so a landing
    // counts only after the crate is ready.
    size_t from = waitForLine(output + ".out", "[crate] ready", 0, 80);
    EXPECT_NE(from, std::string::npos) << "the bundled game did not start";
    if (from != std::string::npos) {
        EXPECT_NE(waitForLine(output + ".out", kFirstLanding, from, 80), std::string::npos);
    }
    // Zero means that no window was found. Then nothing is asked to close, and get() waits until
    // runProgram comes back by itself.
    if (unsigned long window = findWindow("bundle-test", 10); window != 0) requestClose(window);
    EngineRun played = running.get();
    EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
    // Ending with 0 is not taken as enough: the output is also searched for messages about assets
    // or scripts that did not load.
    for (const char* trouble : {"Error loading", "Lua error", "Fallback asset"})
        EXPECT_EQ(played.out.find(trouble), std::string::npos) << trouble << "\n" << played.out;

    // The Debian package: its control fields, its files in their places, nothing left out packed.
    const std::string quotedDeb = shellQuoted(deb.string());
    std::string info = capture("dpkg-deb -I " + quotedDeb);
    // The line break belongs to the search text; without it a longer name such as my-game-2 would
    // match as well.
    EXPECT_NE(info.find("Package: my-game\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Version: 0.1.0\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Architecture: amd64\n"), std::string::npos) << info;
    std::string depends = capture("dpkg-deb -f " + quotedDeb + " Depends");
    // Only the beginnings of the names are searched for, because the rest of a library package's
    // name often carries a version that differs between systems.
    for (const char* needed : {"libsfml-graphics", "liblua5.3", "libbullet", "libopenal", "libc6"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
    // Lists the contents in the manner of tar -tv: mode, owner, size, date and path on each line.
    // The path ends the line, so the line break after each name below rules out longer paths.
    std::string contents = capture("dpkg-deb -c " + quotedDeb);
    for (const char* file : {"./usr/lib/games/my-game/orv", "./usr/share/games/my-game/lua/scene.lua",
                             "./usr/share/games/my-game/fonts/arial.ttf", "./usr/share/applications/my-game.desktop",
                             "./usr/share/pixmaps/my-game.png", "./usr/share/doc/my-game/copyright"})
        EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << contents;
    // The files have to belong to root in the package, whoever made the bundle.
    EXPECT_NE(contents.find("-rwxr-xr-x root/root"), std::string::npos);
    // Stays false when the launcher's line is not there at all, so the check after the loop
    // catches both a missing launcher and one that is not executable.
    bool launcherExecutable = false;
    for (const std::string& line : linesOf(contents)) {
        // The leading space marks the start of the path column. The length is compared first
        // because the subtraction that follows is unsigned and would wrap round on a shorter line.
        const std::string launcherPath = " ./usr/games/my-game";
        if (line.size() > launcherPath.size() &&
            line.compare(line.size() - launcherPath.size(), launcherPath.size(), launcherPath) == 0)
            launcherExecutable = line.rfind("-rwxr-xr-x", 0) == 0;
        // Cuts the line down to the path inside the package: '... ./usr/games/my-game' gives
        // 'usr/games/my-game'.
        std::string path = line.substr(line.find("./") + 2);
        EXPECT_FALSE(hasLeftOutPart(path)) << line;
    }
    EXPECT_TRUE(launcherExecutable) << contents;

    const fs::path extracted = root / "deb";
    ASSERT_EQ(std::system(("dpkg-deb -x " + quotedDeb + " " + shellQuoted(extracted.string())).c_str()), 0);
    std::string desktop = readText((extracted / "usr/share/applications/my-game.desktop").string());
    // The full path lets the menu entry work on desktops whose PATH does not contain /usr/games.
    EXPECT_NE(desktop.find("Exec=/usr/games/my-game\n"), std::string::npos) << desktop;
    // The title comes from the new game's window name, not from its folder, which is called My
    // Game! here.
    EXPECT_NE(desktop.find("Name=My orv game\n"), std::string::npos) << desktop;
    std::string copyright = readText((extracted / "usr/share/doc/my-game/copyright").string());
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    // The installed launcher has to name the shared data folder, because engine and game files lie
    // in separate places in the package.
    EXPECT_NE(readText((extracted / "usr/games/my-game").string()).find("/usr/share/games/my-game"), std::string::npos);
    // The default icon is a PNG.
    EXPECT_EQ(readText((extracted / "usr/share/pixmaps/my-game.png").string()).substr(0, 4), "\x89PNG");

    // lintian is optional: where it is not installed, this part is skipped and the test still
    // passes.
    if (!capture("command -v lintian").empty()) {
        std::string report = capture("lintian " + quotedDeb + " 2>&1");
        // lintian starts errors with 'E:'. Warnings and hints begin with other letters and do not
        // fail the test.
        for (const std::string& line : linesOf(report)) EXPECT_NE(line.rfind("E:", 0), 0u) << report;
    }
}

// Bundles the same game twice: first from inside it with the default icon, then from the folder
// above with an icon of its own.
TEST(Bundle, TakesTheVersionAndIconFromTheGame) {
    GameFolder work;
    ASSERT_EQ(runOrv(work.path(), "--new x", work.path() + "/new").exitCode, 0);
    const fs::path game = fs::path(work.path()) / "x";
    std::ofstream(game / "lua/settings.lua", std::ios::app) << "\nversion = \"2.0.1\"\nwindowname = \"Crates\\\\ & co\"\n";
    // The game's own icon (any PNG: here the engine's default icon of an earlier bundle).
    EngineRun first = runOrv(game.string(), "--bundle ../first", work.path() + "/first", 300);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    // No game folder was given, so the working directory is the game. Its name x becomes x-game,
    // because a Debian package name needs at least two characters.
    const fs::path firstDeb = fs::path(work.path()) / "first/x-game_2.0.1_amd64.deb";
    ASSERT_TRUE(fs::is_regular_file(firstDeb)) << first.out;
    EXPECT_TRUE(fs::is_regular_file(fs::path(work.path()) / "first/x-game-2.0.1-linux-x86_64.tar.gz")) << first.out;
    ASSERT_EQ(std::system(("dpkg-deb -x " + shellQuoted(firstDeb.string()) + " " + shellQuoted(work.path() + "/x1")).c_str()), 0);
    const std::string desktop = readText(work.path() + "/x1/usr/share/applications/x-game.desktop");
    // A desktop entry escapes a backslash by doubling it, so the single one in the title appears
    // as two in the file; the ampersand needs no escape.
    EXPECT_NE(desktop.find("Name=Crates\\\\ & co\n"), std::string::npos) << desktop;
    // The game's own square icon.png is packed as the icon, as it is.
    sf::Image square;
    square.create(48, 48, sf::Color(200, 120, 40));
    ASSERT_TRUE(square.saveToFile((game / "icon.png").string()));
    // Kept as raw bytes, so that the comparison below also notices an icon that looks the same but
    // was encoded anew.
    const std::string ownIcon = readText((game / "icon.png").string());
    // Bundled into the folder that holds the game: the game is packed whole.
    EngineRun second = runOrv(work.path(), "--bundle . x", work.path() + "/second", 300);
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    ASSERT_EQ(std::system(("dpkg-deb -x " + shellQuoted(work.path() + "/x-game_2.0.1_amd64.deb") + " " +
                           shellQuoted(work.path() + "/x2"))
                              .c_str()),
              0);
    EXPECT_EQ(readText(work.path() + "/x2/usr/share/pixmaps/x-game.png"), ownIcon);
    // The game lies inside the output folder here. A walk that left out everything below the
    // output folder would pack no game at all.
    EXPECT_TRUE(fs::is_regular_file(work.path() + "/x2/usr/share/games/x-game/lua/scene.lua"));
    // icon.png is packed twice: as the menu's icon under pixmaps, and in its place among the
    // game's files, where a script may load it.
    EXPECT_TRUE(fs::is_regular_file(work.path() + "/x2/usr/share/games/x-game/icon.png"));
}

// Plants several unsuitable games and then runs the refused commands one after another. None of
// them may create the output folder 'out', which is why all of them can share its name.
TEST(Bundle, RefusesWhatIsNotAGameAndBadArguments) {
    GameFolder work;
    ASSERT_EQ(runOrv(work.path(), "--new mygame", work.path() + "/new").exitCode, 0);
    // Games whose settings or scripts a bundle refuses.
    const std::pair<const char*, const char*> badGames[] = {
        {"badversion", "\nversion = \"1.0 beta\"\n"},
        {"numberversion", "\nversion = 1.10\n"},
        {"boolversion", "\nversion = true\n"},
        {"badauthor", "\nauthor = \"Ada Lovelace\"\n"},
        {"badlicense", "\nlicense = \"my own licence\"\n"},
        {"broken", ""},
    };
    // Each of these is a complete new game with at most one bad line added, so a refusal can only
    // come from that line.
    for (const auto& [name, settings] : badGames) {
        ASSERT_EQ(runOrv(work.path(), std::string("--new ") + name, work.path() + "/new").exitCode, 0);
        std::ofstream(fs::path(work.path()) / name / "lua/settings.lua", std::ios::app) << settings;
    }
    // A syntax error in a component, not in the scene, shows that the bundler compiles the other
    // scripts as well.
    std::ofstream(fs::path(work.path()) / "broken/lua/components/crate.lua", std::ios::app) << "\nlocal = 3\n";
    // It has a lua folder but no scene.lua, so the presence of lua/ alone must not make it a game.
    fs::create_directories(fs::path(work.path()) / "notagame/lua");
    std::ofstream(fs::path(work.path()) / "afile") << "not a folder";

    // A folder that is not a game is refused exactly as a run refuses it.
    EngineRun run = runOrv(work.path(), "notagame", work.path() + "/run");
    ASSERT_EQ(run.exitCode, kUsageError);
    EngineRun refused = runOrv(work.path(), "--bundle out notagame", work.path() + "/refused");
    EXPECT_EQ(refused.exitCode, kUsageError);
    // The whole message is compared with that of a plain run, so the two commands cannot drift
    // apart in what they accept as a game.
    EXPECT_EQ(refused.err, run.err);
    EXPECT_NE(refused.err.find("orv: 'notagame' is not a game folder: it has no lua/scene.lua"), std::string::npos)
        << refused.err;
    // The game is checked before the output folder is created, so a refusal leaves no empty folder
    // behind.
    EXPECT_FALSE(fs::exists(fs::path(work.path()) / "out"));

    struct Case {
        const char* args;
        // A part of the message is enough: it is searched for within the output, which lets a row
        // leave out the file position after 'crate.lua:'.
        const char* message;  // on standard error
    };
    const Case cases[] = {
        {"--bundle", "orv: option --bundle needs an OUTPUT_FOLDER"},
        {"--bundle out nowhere", "orv: game folder 'nowhere' does not exist"},
        {"--bundle out afile", "orv: game folder 'afile' is not a folder"},
        {"--bundle out mygame extra", "orv: more than one game folder given (mygame, extra)"},
        {"--bundle out --inspect mygame", "it takes no other options, only the game folder"},
        {"--bundle out --new other", "it takes no other options, only the game folder"},
        {"--bundle afile mygame", "orv: cannot bundle into 'afile': it exists and is not a folder"},
        {"--bundle mygame mygame", "orv: cannot bundle into the game folder itself"},
        {"--bundle out badversion",
         "orv: the setting \"version\" must be a package version: it starts with a digit and holds only letters, "
         "digits and . + ~ (and at most one - before a revision), such as \"1.0.2\"; it is \"1.0 beta\""},
        {"--bundle out numberversion",
         "orv: the setting \"version\" must be text in quotes, such as version = \"1.10\" (a number loses its "
         "trailing zeros: Lua reads 1.10 as 1.1); it is the number 1.1"},
        {"--bundle out boolversion", "the setting \"version\" must be text in quotes, such as version = \"1.0.2\"; it is a boolean"},
        {"--bundle out badauthor",
         "orv: the setting \"author\" must be a name and an e-mail address, such as \"Ada Lovelace <ada@example.org>\"; "
         "it is \"Ada Lovelace\""},
        {"--bundle out badlicense", "orv: the setting \"license\" must be an SPDX licence identifier"},
        {"--bundle out broken", "orv: cannot bundle: a script does not compile: lua/components/crate.lua:"},
    };
    // A missing tool: the Debian package that brings it is named, and nothing is written.
    const fs::path tools = fs::path(work.path()) / "tools";
    // The folder gets links to a few chosen programs and leaves out dpkg-shlibdeps. It becomes the
    // whole PATH, with the usual one not added behind it, so an installed dpkg-shlibdeps cannot be
    // found either.
    fs::create_directories(tools);
    for (const char* program : {"timeout", "dpkg-deb", "dpkg-query", "tar", "gzip", "ldd"}) {
        // The output of 'command -v' ends with a line break, which must be cut off or the link
        // would point to a name that does not exist.
        std::string path = capture(std::string("command -v ") + program);
        fs::create_symlink(path.substr(0, path.find('\n')), tools / program);
    }
    EngineRun noShlibdeps = runOrv(work.path(), "--bundle out mygame", work.path() + "/notools", 30,
                                   "PATH=" + shellQuoted(tools.string()));
    // 1 and not 2: the command and the game are in order, the machine lacks a program.
    EXPECT_EQ(noShlibdeps.exitCode, 1) << noShlibdeps.err;
    EXPECT_NE(noShlibdeps.err.find("orv: cannot bundle: the program dpkg-shlibdeps is missing; install the Debian "
                                   "package dpkg-dev"),
              std::string::npos)
        << noShlibdeps.err;
    EXPECT_FALSE(fs::exists(fs::path(work.path()) / "out"));

    for (const Case& c : cases) {
        EngineRun result = runOrv(work.path(), c.args, work.path() + "/case");
        EXPECT_EQ(result.exitCode, kUsageError) << c.args << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
        // A refusal speaks on standard error only, so a script that reads standard output gets
        // nothing.
        EXPECT_TRUE(result.out.empty()) << c.args << "\n" << result.out;
        // Checked after each command, so that a folder created by mistake is blamed on the case
        // that made it.
        EXPECT_FALSE(fs::exists(fs::path(work.path()) / "out")) << c.args;
    }
}

// Calls the naming functions directly, without running orv, and so covers many odd inputs at
// little cost.
TEST(Bundle, MakesValidPackageNamesAndVersions) {
    struct Name {
        const char* folder;
        const char* package;
    };
    // Letters are lowered, each run of other characters becomes one hyphen, and hyphens at the
    // ends go; + and . may stay inside. In "Jeu d'été" the apostrophe and the é after it make one
    // hyphen and the last é is dropped: jeu-d-t. If nothing is left the name is 'game', and a
    // single letter gets '-game'.
    const Name names[] = {
        {"My Game!", "my-game"},   {"mygame", "mygame"},       {"x", "x-game"},        {"!!!", "game"},
        {"", "game"},              {"C++ Game", "c++-game"},   {"-rf", "rf"},          {"..", "game"},
        {"Jeu d'été", "jeu-d-t"},  {"a_b  c", "a-b-c"},        {"Game 2.0", "game-2.0"}, {"'; rm -rf /", "rm-rf"},
    };
    // With "-rf" the leading hyphen has to go: a package name must start with a letter or digit,
    // and tools would read such a name as an option.
    for (const Name& n : names) EXPECT_EQ(orv::packageNameFor(n.folder), n.package) << n.folder;

    // The hyphen in 1.0-2 separates the Debian revision; ~ and + are characters Debian allows in a
    // version.
    for (const char* good : {"0.1.0", "1", "2.0.1", "1.0~rc1", "1.0+git2", "1.0-2"})
        EXPECT_TRUE(orv::isValidGameVersion(good)) << good;
    // An underscore is refused because it separates the parts of a package's file name. "1.0-" has
    // no revision after its hyphen, "1-2-3" has one hyphen too many, and "1.0\n" would break the
    // line of the control field.
    for (const char* bad : {"", "v1.0", "1.0 beta", "1.0-", "1-2-3", "1.0_1", "1;rm", "1.0\n"})
        EXPECT_FALSE(orv::isValidGameVersion(bad)) << bad;

    // Each run of spaces and control characters becomes one space and the ends are trimmed: the
    // line break with the tab gives one space, and so does the \x01 with the spaces on both sides
    // of it.
    EXPECT_EQ(orv::singleLine("  A\n\tgame \x01 name  "), "A game name");
    // The backslash is doubled, as desktop entries require, and the line break becomes a space,
    // since a value cannot go on in a second line.
    EXPECT_EQ(orv::desktopEntryValue("back\\slash\nline"), "back\\\\slash line");
}

// Takes three games through the whole bundle: one with the settings as created, one with a name in
// an old encoding, and one that fills in its author, licence and description.
TEST(Bundle, LintianFindsNoErrorForAnyNameAndThePackagesSayWhoMadeIt) {
    GameFolder work;
    const fs::path root = work.path();
    // Asked once for all cases; without lintian only its reports are skipped and all other checks
    // still run.
    const bool lintian = !capture("command -v lintian").empty();
    struct Case {
        std::string folder;      // as created
        // Goes into the command line as it is and therefore brings its own quotes, unlike the
        // folder name, which the test quotes itself.
        std::string typed;       // as given to --bundle
        std::string settings;    // appended to the settings
        std::string package;
        std::string title;       // in the control file and the desktop entry (UTF-8)
    };
    // Setting windowname to nil takes the title away, so the name typed for the folder fills in.
    // Its byte E9 is no valid UTF-8 there and is read as Latin-1, which gives the two bytes C3 A9
    // in the title; the package name drops it: caf-link.
    const Case cases[] = {
        {"Space Game", "'Space Game'", "", "space-game", "My orv game"},
        // A Latin-1 folder name, given through a link named otherwise: the link's name counts.
        {"Caf\xe9 Game", "'Caf\xe9 Link'", "\nwindowname = nil\n", "caf-link", "Caf\xc3\xa9 Link"},
        {"lanterns", "lanterns",
         "\nwindowname = \"Lanterns\"\nauthor = \"Ada Lovelace <ada@example.org>\"\nlicense = \"CC-BY-4.0\"\n"
         "description = \"Carry a lantern through a flooded mine and find the way out before the oil runs out. "
         "Every lantern you light stays lit.\"\n",
         "lanterns", "Lanterns"},
    };
    // The target is relative and is looked up from the link's own folder. The link leads nowhere
    // until the second case creates the game.
    ASSERT_EQ(std::system(("ln -s 'Caf\xe9 Game' " + shellQuoted(root.string() + "/Caf\xe9 Link")).c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        ASSERT_EQ(runOrv(work.path(), "--new " + shellQuoted(c.folder), work.path() + "/new").exitCode, 0);
        // Added at the end, so these values replace those that the new game's settings assign
        // further up.
        std::ofstream(root / c.folder / "lua/settings.lua", std::ios::app) << c.settings;
        EngineRun bundled = runOrv(work.path(), "--bundle out " + c.typed, work.path() + "/bundle", 300);
        ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
        const fs::path deb = root / "out" / (c.package + "_0.1.0_amd64.deb");
        ASSERT_TRUE(fs::is_regular_file(deb)) << bundled.out;
        const std::string quoted = shellQuoted(deb.string());
        // Without a field name, -f prints all control fields.
        const std::string control = capture("dpkg-deb -f " + quoted);
        EXPECT_NE(control.find("Description: "), std::string::npos) << control;
        // Each case unpacks into folders of its own, so a file from an earlier case cannot satisfy
        // a check.
        const fs::path x = root / ("x-" + c.package);
        ASSERT_EQ(std::system(("dpkg-deb -x " + quoted + " " + shellQuoted(x.string())).c_str()), 0);
        const std::string desktop = readText((x / "usr/share/applications" / (c.package + ".desktop")).string());
        EXPECT_NE(desktop.find("Name=" + c.title + "\n"), std::string::npos) << desktop;
        const std::string copyright = readText((x / "usr/share/doc" / c.package / "copyright").string());
        // The font of a new game is Liberation Sans, listed under its own licence; the engine's is MIT.
        EXPECT_NE(copyright.find("Files: */fonts/arial.ttf\nCopyright: 2007 Red Hat, Inc."), std::string::npos) << copyright;
        EXPECT_NE(copyright.find("Files: */orv\nCopyright: 2026 the orv authors\nLicense: Expat\n"), std::string::npos)
            << copyright;
        EXPECT_NE(copyright.find(" Permission is hereby granted, free of charge"), std::string::npos) << copyright;
        // The archive carries the same copyright file, the font's licence text and a README for the player.
        const fs::path unpacked = root / ("t-" + c.package);
        fs::create_directories(unpacked);
        ASSERT_EQ(std::system(("tar -xzf " + shellQuoted(root.string() + "/out/" + c.package + "-0.1.0-linux-x86_64.tar.gz") +
                               " -C " + shellQuoted(unpacked.string()))
                                  .c_str()),
                  0);
        // Compared as a whole with the file from the package, so the checks made on that one above
        // hold for the archive too.
        EXPECT_EQ(readText((unpacked / c.package / "copyright").string()), copyright);
        // Debian systems keep this text in /usr/share/common-licenses, but an archive can be
        // unpacked on a system without it and so has to bring its own.
        EXPECT_NE(readText((unpacked / c.package / "LICENSE-GPL-2").string()).find("GNU GENERAL PUBLIC LICENSE"),
                  std::string::npos);
        const std::string readme = readText((unpacked / c.package / "README.txt").string());
        EXPECT_NE(readme.find("./" + c.package), std::string::npos) << readme;
        EXPECT_NE(readme.find("sudo apt install"), std::string::npos) << readme;
        // The version is taken from the engine, so the test needs no change when it goes up; the
        // full stop after it makes sure that the number ends there.
        EXPECT_NE(readme.find("the orv engine " + std::string(orv::engineVersion()) + "."), std::string::npos) << readme;
        if (c.package == "lanterns") {
            EXPECT_NE(control.find("Maintainer: Ada Lovelace <ada@example.org>\n"), std::string::npos) << control;
            // In a control file the lines of the long description begin with a space. The one
            // after the line break shows that this text opens the long part and is not in the
            // summary line.
            EXPECT_NE(control.find("\n Carry a lantern through a flooded mine"), std::string::npos) << control;
            // 'Files: *' covers the whole package with the author's licence. The font and the
            // engine have entries of their own, checked above, which take precedence for their
            // files.
            EXPECT_NE(copyright.find("Files: *\nCopyright: Ada Lovelace <ada@example.org>\nLicense: CC-BY-4.0\n"),
                      std::string::npos)
                << copyright;
            EXPECT_NE(readme.find("Every lantern you light stays lit."), std::string::npos) << readme;
            // With author, license and description all set there is nothing to suggest, so the
            // hint must not appear.
            EXPECT_EQ(bundled.out.find("Settings that would fill the package"), std::string::npos) << bundled.out;
        } else {
            // Said once, naming each setting and what it fills.
            size_t note = bundled.out.find("Settings that would fill the package, in lua/settings.lua: author = ");
            EXPECT_NE(note, std::string::npos) << bundled.out;
            // Searching from note + 1 passes over the hint already found, so another hit would be
            // a repetition.
            EXPECT_EQ(bundled.out.find("Settings that would fill", note + 1), std::string::npos) << bundled.out;
        }
        if (lintian) {
            std::string report = capture("lintian " + quoted + " 2>&1");
            for (const std::string& line : linesOf(report)) EXPECT_NE(line.rfind("E:", 0), 0u) << report;
        }
    }
}
