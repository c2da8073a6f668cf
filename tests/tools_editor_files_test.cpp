// The files authors' editors read: written by `orv --new`, written again by `orv --editor-files`,
// and luacheck clean over the template and the shipped game with the settings they carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineCommand.h"
#include "GameFolder.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// Runs the built orv binary and luacheck as separate programs on throwaway game folders, then
// judges them by exit code, printed text and the files left on disk. The template staged beside
// the binary is the yardstick: a game's editor files must equal its copies, and its luacheck
// settings are the ones applied to planted scripts. Checks that need luacheck skip themselves
// where it is absent; those on writing the files run everywhere.
constexpr int kUsageError = 2;
// Paths relative to a game's root and equally to the template's, so one entry can be joined to
// either side of a comparison.
constexpr const char* kEditorFiles[] = {".luarc.json", ".luacheckrc", "meta/orv.lua"};

// The template the build staged beside the orv binary, where `--new` copies from.
fs::path stagedTemplate() { return fs::path(ORV_BINARY).parent_path() / "template"; }

// The lookup goes through the shell because `command -v` is a shell builtin; its exit status is
// the answer, and the redirections keep the path it prints out of the test's output.
bool haveLuacheck() { return std::system("command -v luacheck >/dev/null 2>&1") == 0; }

// Runs luacheck with the template's settings over the given paths (relative to `dir`).
EngineRun luacheck(const std::string& dir, const std::string& paths, const std::string& outputBase) {
    // The config path is quoted as a single argument, while `paths` is put in as it stands so that
    // several paths separated by spaces reach luacheck as separate arguments. A path that itself
    // contains a space would be split.
    return runProgram("luacheck", dir,
                      "--no-color --config " + shellQuoted((stagedTemplate() / ".luacheckrc").string()) + " " + paths,
                      outputBase, 60);
}

}  // namespace

TEST(EditorFiles, ANewGameCarriesThemAndLuacheckPassesOnIt) {
    GameFolder elsewhere;
    EngineRun made = runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new");
    // Fatal, since everything below reads the folder this run should have made.
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    fs::path game = fs::path(elsewhere.path()) / "mygame";
    for (const char* file : kEditorFiles) {
        EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
        // Compared with the staged copy and not with text kept here, so the template can change
        // without this test changing; what must hold is that `--new` copies it unaltered.
        EXPECT_EQ(readText((game / file).string()), readText((stagedTemplate() / file).string())) << file;
    }
    std::string meta = readText((game / "meta/orv.lua").string());
    // Searching backwards from position 0 can match only at position 0, so this asks whether the
    // file begins with the marker. A marker further down gives npos and fails.
    EXPECT_EQ(meta.rfind("---@meta\n", 0), 0u);
    // A method with its parameters and the reference's words.
    EXPECT_NE(meta.find("---@param x number\n---@param y number\n---@param z number\nfunction gameObject_methods:setPos(x, y, z) end"),
              std::string::npos);
    // The closing newline is part of the search, so the type must end there:
    // `orv.componentType|nil` would not match.
    EXPECT_NE(meta.find("---@param type orv.componentType\n"), std::string::npos);
    // Result types, so that an editor completes the methods of a found object; key codes by name;
    // parameter types as the reference states them.
    for (const char* definition : {"---@return orv.gameObject\nfunction gameObject.new() end",
                                   "---@param name string\n---@return orv.gameObject|nil\nfunction gameObject.find(name) end",
                                   "---@return number\n---@return number\n---@return number\nfunction gameObject_methods:getPos() end",
                                   "---@param code integer\n---@return boolean\nfunction keys.pressed(code) end",
                                   "---@param pad integer\n---@param button string|integer\n---@return boolean\nfunction gamepad.down(pad, button) end",
                                   "\nkeys.A = 0\n", "\nkeys.Space = 57\n", "\nkeys.F15 = 99\n"})
        EXPECT_NE(meta.find(definition), std::string::npos) << definition;

    // Placed after the file checks so that those still count on a machine without luacheck; only
    // the lint run below is skipped.
    if (!haveLuacheck()) GTEST_SKIP() << "luacheck is not installed (Debian package lua-check; scripts/setup.sh installs it)";
    // luacheck picks up the game's own .luacheckrc when run in the game folder, as an author runs it.
    EngineRun check = runProgram("luacheck", game.string(), "--no-color .", elsewhere.path() + "/check", 60);
    // Both checks are needed: a summary of "10 warnings / 0 errors" also contains the text
    // searched for below, and only the exit code tells it from a clean run.
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("0 warnings / 0 errors"), std::string::npos) << check.out;
}

TEST(EditorFiles, LuacheckCatchesWhatItShouldAndPassesTheShippedGame) {
    if (!haveLuacheck()) GTEST_SKIP() << "luacheck is not installed (Debian package lua-check; scripts/setup.sh installs it)";
    // Run from the source root, where both relative folders resolve, with the output kept in /tmp
    // and so outside the source tree.
    EngineRun shipped = luacheck(sourceDir(), "game/lua template/lua", "/tmp/orv-luacheck-shipped");
    EXPECT_EQ(shipped.exitCode, 0) << shipped.out << shipped.err;

    // The settings still catch a misspelt engine global, a global set inside a function, and an
    // engine library replaced there, and accept a script's own top-level state and callbacks.
    GameFolder game;
    game.component("faulty.lua", R"(state = state or { n = 0 }
function update() state.n = state.n + 1; count = 1 end
function fixedupdate() parnet:setPos(0, 0, 0) end
function start() time = nil end
)");
    // Everything here must pass without a single warning, including a global function nothing
    // calls, its unused parameter, and engine methods reached through the local alias `me`.
    game.component("fine.lua", R"(state = state or { n = 0 }
local s = state
function start() parent:setPos(0, 0, 0) end
function ontriggerenter(other) s.n = s.n + 1; print(keys.pressed(keys.A), util.screenSize()) end
function helperForCallFunction(caller) end
function fixedupdate()
  local me = parent
  me:setPos(keys.F12, keys.Numpad0, keys:anyDown() and 1 or 0)
  local pad = gamepad.first()
  if pad and gamepad.down(pad, "south") then test.find("Crate"):addForce(0, util.textSize("x"), 0) end
  if mouse.buttonDown(0) and nullobject ~= parent then time.settimescale(1) end
end
)");
    // The two scripts are linted in separate runs, so that each exit code speaks for one script
    // alone.
    EngineRun faulty = luacheck(game.path(), "lua/components/faulty.lua", game.path() + "/faulty");
    EXPECT_NE(faulty.exitCode, 0) << faulty.out;
    for (const char* warning : {"setting non-standard global variable 'count'", "accessing undefined variable 'parnet'",
                                "setting read-only global variable 'time'"})
        EXPECT_NE(faulty.out.find(warning), std::string::npos) << warning << "\n" << faulty.out;
    EngineRun fine = luacheck(game.path(), "lua/components/fine.lua", game.path() + "/fine");
    EXPECT_EQ(fine.exitCode, 0) << fine.out;
}

// Each planted misspelling of an engine name, alone in its script, is reported on its own line.
TEST(EditorFiles, LuacheckReportsAMisspeltLibraryFunctionKeyNameOrMethod) {
    if (!haveLuacheck()) GTEST_SKIP() << "luacheck is not installed (Debian package lua-check; scripts/setup.sh installs it)";
    // `code` is a whole script on one line; `warning` is luacheck's wording without file or
    // position, which the search below adds.
    struct Case {
        const char* code;
        const char* warning;
    } cases[] = {
        {"function start() print(util.textSzie(\"x\")) end", "accessing undefined field 'textSzie' of global 'util'"},
        {"function start() print(gamepad.frist()) end", "accessing undefined field 'frist' of global 'gamepad'"},
        {"function fixedupdate() print(keys.presed(keys.A)) end", "accessing undefined field 'presed' of global 'keys'"},
        {"function fixedupdate() print(keys.down(keys.Spcae)) end", "accessing undefined field 'Spcae' of global 'keys'"},
        {"function fixedupdate() print(keys:anydown()) end", "accessing undefined field 'anydown' of global 'keys'"},
        {"function start() parent:setPoss(0, 1, 0) end", "accessing undefined field 'setPoss' of global 'parent'"},
        {"function start() local me = parent; me:getNmae() end",
         "indirectly accessing undefined field 'getNmae' of global 'parent'"},
        {"function init() gameObject.fnid(\"Crate\") end", "accessing undefined field 'fnid' of global 'gameObject'"},
        {"function init() test.neww() end", "accessing undefined field 'neww' of global 'test'"},
        {"function update() print(time.deltatime(), mouse.postion()) end",
         "accessing undefined field 'deltatime' of global 'time'"},
        {"function start() audio.plya(\"a.wav\") end", "accessing undefined field 'plya' of global 'audio'"},
        {"function start() keys.Space = 1 end", "setting read-only field 'Space' of global 'keys'"},
    };
    GameFolder game;
    std::string files;
    // The index in the file name ties a report back to its case. Each path is added with a leading
    // space, so one luacheck run covers all the scripts: " lua/components/planted0.lua
    // lua/components/planted1.lua" and so on.
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "planted" + std::to_string(i) + ".lua";
        game.component(name, std::string(cases[i].code) + "\n");
        files += " lua/components/" + name;
    }
    EngineRun run = luacheck(game.path(), files, game.path() + "/planted");
    // Shows only that something was reported; the loop below settles which scripts were.
    EXPECT_NE(run.exitCode, 0) << run.out;
    std::vector<std::string> lines = linesOf(run.out);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The ".lua:1:" after the number keeps the cases apart: "planted1.lua:1:" is not found in
        // a report on planted11.lua.
        std::string file = "planted" + std::to_string(i) + ".lua:1:";
        // File and warning must stand on the same output line, otherwise a report on one script
        // could vouch for another.
        bool reported = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(file) != std::string::npos && line.find(cases[i].warning) != std::string::npos;
        });
        EXPECT_TRUE(reported) << cases[i].code << "\nexpected: " << cases[i].warning << "\n" << run.out;
    }
}

TEST(EditorFiles, TheOptionWritesThemAgainIntoAGameAndRefusesWhatIsNoGame) {
    GameFolder elsewhere;
    ASSERT_EQ(runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new").exitCode, 0);
    fs::path game = fs::path(elsewhere.path()) / "mygame";
    // A game from before the files existed, and one whose files are out of date.
    fs::remove_all(game / "meta");
    fs::remove(game / ".luarc.json");
    // The temporary stream is closed at the end of this statement, so the outdated text is on disk
    // before orv starts.
    std::ofstream(game / ".luacheckrc") << "std = \"lua51\"\n";

    // No folder is named, so the game is the working directory; the run below names it from the
    // parent folder instead.
    EngineRun fromInside = runOrv(game.string(), "--editor-files", elsewhere.path() + "/inside");
    EXPECT_EQ(fromInside.exitCode, 0) << fromInside.out << fromInside.err;
    for (const char* file : kEditorFiles) {
        EXPECT_EQ(readText((game / file).string()), readText((stagedTemplate() / file).string())) << file;
        EXPECT_TRUE(fromInside.hasLine("Wrote " + (game / file).string())) << fromInside.out;
    }

    // Removed again so that its presence afterwards can only come from the second run.
    fs::remove(game / "meta/orv.lua");
    EngineRun named = runOrv(elsewhere.path(), "--editor-files mygame", elsewhere.path() + "/named");
    EXPECT_EQ(named.exitCode, 0) << named.out << named.err;
    EXPECT_TRUE(fs::is_regular_file(game / "meta/orv.lua"));

    // Files shared by links from outside the game: the links are replaced, their targets untouched.
    const fs::path shared = fs::path(elsewhere.path()) / "shared";
    fs::create_directories(shared / "meta");
    std::ofstream(shared / "luarc.json") << "{ \"shared\": true }\n";
    std::ofstream(shared / "meta/orv.lua") << "-- shared\n";
    // The real file and folder have to go first, because creating a link fails where something
    // already exists.
    fs::remove(game / ".luarc.json");
    fs::remove_all(game / "meta");
    fs::create_symlink(shared / "luarc.json", game / ".luarc.json");
    // With the whole folder linked, a plain write to meta/orv.lua would land in shared/meta, which
    // the content checks below would show.
    fs::create_directory_symlink(shared / "meta", game / "meta");
    EngineRun linked = runOrv(game.string(), "--editor-files", elsewhere.path() + "/linked");
    EXPECT_EQ(linked.exitCode, 0) << linked.out << linked.err;
    EXPECT_EQ(readText((shared / "luarc.json").string()), "{ \"shared\": true }\n");
    EXPECT_EQ(readText((shared / "meta/orv.lua").string()), "-- shared\n");
    for (const char* file : kEditorFiles) {
        // is_symlink looks only at the last part of the path, so meta/orv.lua passes even when
        // meta itself is a link; the folder therefore gets its own check after the loop.
        EXPECT_FALSE(fs::is_symlink(game / file)) << file;
        EXPECT_EQ(readText((game / file).string()), readText((stagedTemplate() / file).string())) << file;
    }
    EXPECT_FALSE(fs::is_symlink(game / "meta"));

    // An existing but empty folder, as opposed to the 'missing' one below, which is never created.
    fs::create_directories(fs::path(elsewhere.path()) / "notagame");
    // `message` is the required beginning of the error output, not all of it; the bare "orv: "
    // leaves the rest of the wording open.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--editor-files notagame", "orv: "},
        {"--editor-files missing", "orv: game folder 'missing' does not exist"},
        {"--editor-files --watch mygame", "orv: --editor-files writes files into the game folder and exits"},
        {"--editor-files --new x", "orv: --editor-files writes files into the game folder and exits"},
    };
    for (const Case& c : cases) {
        EngineRun run = runOrv(elsewhere.path(), c.args, elsewhere.path() + "/refused");
        EXPECT_EQ(run.exitCode, kUsageError) << c.args << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.args << "\n" << run.err;
    }
    // A refusal must also leave the folder as it was, which the exit code and message alone do not
    // show.
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "notagame" / ".luacheckrc"));
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "notagame" / "meta"));
}
