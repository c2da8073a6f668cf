// The files authors' editors read: written by `orv --new`, written again by `orv --editor-files`,
// and luacheck clean over the template and the shipped game with the settings they carry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineCommand.h"
#include "GameFolder.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

constexpr int kUsageError = 2;
constexpr const char* kEditorFiles[] = {".luarc.json", ".luacheckrc", "meta/orv.lua"};

// The template the build staged beside the orv binary, where `--new` copies from.
fs::path stagedTemplate() { return fs::path(ORV_BINARY).parent_path() / "template"; }

bool haveLuacheck() { return std::system("command -v luacheck >/dev/null 2>&1") == 0; }

// Runs luacheck with the template's settings over the given paths (relative to `dir`).
EngineRun luacheck(const std::string& dir, const std::string& paths, const std::string& outputBase) {
    return runProgram("luacheck", dir,
                      "--no-color --config " + shellQuoted((stagedTemplate() / ".luacheckrc").string()) + " " + paths,
                      outputBase, 60);
}

}  // namespace

TEST(EditorFiles, ANewGameCarriesThemAndLuacheckPassesOnIt) {
    GameFolder elsewhere;
    EngineRun made = runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    fs::path game = fs::path(elsewhere.path()) / "mygame";
    for (const char* file : kEditorFiles) {
        EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
        EXPECT_EQ(readText((game / file).string()), readText((stagedTemplate() / file).string())) << file;
    }
    std::string meta = readText((game / "meta/orv.lua").string());
    EXPECT_EQ(meta.rfind("---@meta\n", 0), 0u);
    // A method with its parameters and the reference's words.
    EXPECT_NE(meta.find("---@param x number\n---@param y number\n---@param z number\nfunction gameObject_methods:setPos(x, y, z) end"),
              std::string::npos);
    EXPECT_NE(meta.find("---@param type orv.componentType\n"), std::string::npos);

    if (!haveLuacheck()) GTEST_SKIP() << "luacheck is not installed (Debian package lua-check; scripts/setup.sh installs it)";
    // luacheck picks up the game's own .luacheckrc when run in the game folder, as an author runs it.
    EngineRun check = runProgram("luacheck", game.string(), "--no-color .", elsewhere.path() + "/check", 60);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("0 warnings / 0 errors"), std::string::npos) << check.out;
}

TEST(EditorFiles, LuacheckCatchesWhatItShouldAndPassesTheShippedGame) {
    if (!haveLuacheck()) GTEST_SKIP() << "luacheck is not installed (Debian package lua-check; scripts/setup.sh installs it)";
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
    game.component("fine.lua", R"(state = state or { n = 0 }
local s = state
function start() parent:setPos(0, 0, 0) end
function ontriggerenter(other) s.n = s.n + 1; print(keys.pressed(keys.A), util.screenSize()) end
function helperForCallFunction(caller) end
)");
    EngineRun faulty = luacheck(game.path(), "lua/components/faulty.lua", game.path() + "/faulty");
    EXPECT_NE(faulty.exitCode, 0) << faulty.out;
    for (const char* warning : {"setting non-standard global variable 'count'", "accessing undefined variable 'parnet'",
                                "setting read-only global variable 'time'"})
        EXPECT_NE(faulty.out.find(warning), std::string::npos) << warning << "\n" << faulty.out;
    EngineRun fine = luacheck(game.path(), "lua/components/fine.lua", game.path() + "/fine");
    EXPECT_EQ(fine.exitCode, 0) << fine.out;
}

TEST(EditorFiles, TheOptionWritesThemAgainIntoAGameAndRefusesWhatIsNoGame) {
    GameFolder elsewhere;
    ASSERT_EQ(runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new").exitCode, 0);
    fs::path game = fs::path(elsewhere.path()) / "mygame";
    // A game from before the files existed, and one whose files are out of date.
    fs::remove_all(game / "meta");
    fs::remove(game / ".luarc.json");
    std::ofstream(game / ".luacheckrc") << "std = \"lua51\"\n";

    EngineRun fromInside = runOrv(game.string(), "--editor-files", elsewhere.path() + "/inside");
    EXPECT_EQ(fromInside.exitCode, 0) << fromInside.out << fromInside.err;
    for (const char* file : kEditorFiles) {
        EXPECT_EQ(readText((game / file).string()), readText((stagedTemplate() / file).string())) << file;
        EXPECT_TRUE(fromInside.hasLine("Wrote " + (game / file).string())) << fromInside.out;
    }

    fs::remove(game / "meta/orv.lua");
    EngineRun named = runOrv(elsewhere.path(), "--editor-files mygame", elsewhere.path() + "/named");
    EXPECT_EQ(named.exitCode, 0) << named.out << named.err;
    EXPECT_TRUE(fs::is_regular_file(game / "meta/orv.lua"));

    // Files shared by links from outside the game: the links are replaced, their targets untouched.
    const fs::path shared = fs::path(elsewhere.path()) / "shared";
    fs::create_directories(shared / "meta");
    std::ofstream(shared / "luarc.json") << "{ \"shared\": true }\n";
    std::ofstream(shared / "meta/orv.lua") << "-- shared\n";
    fs::remove(game / ".luarc.json");
    fs::remove_all(game / "meta");
    fs::create_symlink(shared / "luarc.json", game / ".luarc.json");
    fs::create_directory_symlink(shared / "meta", game / "meta");
    EngineRun linked = runOrv(game.string(), "--editor-files", elsewhere.path() + "/linked");
    EXPECT_EQ(linked.exitCode, 0) << linked.out << linked.err;
    EXPECT_EQ(readText((shared / "luarc.json").string()), "{ \"shared\": true }\n");
    EXPECT_EQ(readText((shared / "meta/orv.lua").string()), "-- shared\n");
    for (const char* file : kEditorFiles) {
        EXPECT_FALSE(fs::is_symlink(game / file)) << file;
        EXPECT_EQ(readText((game / file).string()), readText((stagedTemplate() / file).string())) << file;
    }
    EXPECT_FALSE(fs::is_symlink(game / "meta"));

    fs::create_directories(fs::path(elsewhere.path()) / "notagame");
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
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "notagame" / ".luacheckrc"));
    EXPECT_FALSE(fs::exists(fs::path(elsewhere.path()) / "notagame" / "meta"));
}
