// Settings from "lua/settings.lua": texts as Lua writes them, integer parsing, and defaults with a
// console line for keys that are missing or unusable.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFolder.h"
#include "Settings.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// Fixture that runs loadSettings() on a settings file of the test's own. A test passes Lua source
// to load(), which writes the file, loads it and returns the console text, and then reads the
// results through the accessors.
class SettingsFile : public ::testing::Test {
protected:
    // Settings outlives a single test, so keys left by an earlier one, such as "k" from Accessors,
    // would otherwise still be there.
    void SetUp() override { Settings.clear(); }
    std::string load(const std::string& source) {
        // Written before the capture starts, so the returned text holds only what loadSettings()
        // prints.
        _folder.write("lua/settings.lua", source);
        testing::internal::CaptureStdout();
        loadSettings();
        return testing::internal::GetCapturedStdout();
    }
    test::GameFolder _folder;
    // Must stay declared after _folder: members are constructed in declaration order, and this one
    // needs the folder's path.
    test::InFolder _inFolder{_folder.path()};
};

TEST_F(SettingsFile, ValuesAreKeptAsLuaText) {
    std::string out = load(
        "width = 800 height = 600.0 windowname = 'w' fov = 70.5 meshDir = 'm/' texDir = 't/'"
        " shaderDir = 's/' sndDir = 'a/' fullscreen = 0 vsync = -1");
    // All ten keys are given and usable, and the folders end in "/", so nothing is reported.
    EXPECT_EQ(out, "");
    EXPECT_EQ(getSetting("width"), "800");
    EXPECT_EQ(getSetting("height"), "600.0");
    EXPECT_EQ(getSetting("fov"), "70.5");
    // Integer parsing stops at the dot, so 70.5 gives 70 without rounding.
    EXPECT_EQ(getSettingInt("fov"), 70);
    EXPECT_EQ(getSettingInt("height"), 600);
    EXPECT_EQ(getSettingInt("vsync"), -1);
    EXPECT_EQ(getSetting("meshDir"), "m/");
}

TEST_F(SettingsFile, MissingAndUnusableKeysGetDefaultsWithAMessage) {
    std::string out = load("width = 'wide' height = true windowname = {} fov = '  42px'");
    // Searched for rather than compared whole, because the other missing keys print lines of their
    // own.
    EXPECT_NE(out.find("Setting \"width\" is not an integer (wide), using 1280\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Setting \"height\" is a boolean, not a number or text, using 720\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Setting \"windowname\" is a table, not a number or text, using orv\n"), std::string::npos);
    EXPECT_NE(out.find("Setting \"shaderDir\" is not defined in settings.lua, using shaders/\n"), std::string::npos);
    // The default replaces the bad text in the store; parsing "wide" itself would give 0, as "x1"
    // does in Accessors.
    EXPECT_EQ(getSettingInt("width"), 1280);
    EXPECT_EQ(getSettingInt("fov"), 42) << "leading blanks skipped, trailing text ignored";
    EXPECT_EQ(getSetting("texDir"), "textures/");
}

// Paths are plain concatenations; a folder setting without its "/" is kept but named once.
TEST_F(SettingsFile, AFolderSettingWithoutItsSlashIsNamedOnceAtStart) {
    std::string out = load(
        "width = 800 height = 600 windowname = 'w' fov = 70 meshDir = 'meshes' texDir = 'textures/'"
        " shaderDir = '' sndDir = 'snd' fullscreen = 0 vsync = 0");
    // Equality also proves that texDir, which has its slash, gets no warning and that none is
    // repeated.
    EXPECT_EQ(out,
              "Warning: setting \"meshDir\" (\"meshes\") does not end in \"/\": file names are appended to it as they "
              "are, so \"name\" is read as \"meshesname\"\n"
              "Warning: setting \"sndDir\" (\"snd\") does not end in \"/\": file names are appended to it as they are, "
              "so \"name\" is read as \"sndname\"\n");
    EXPECT_EQ(getSetting("meshDir"), "meshes") << "the value itself is kept";
}

TEST_F(SettingsFile, MissingFileReportsTheLoadErrorAndUsesDefaults) {
    fs::remove("lua/settings.lua");
    testing::internal::CaptureStdout();
    loadSettings();
    std::string out = testing::internal::GetCapturedStdout();
    // rfind from position 0 can match only at the start, so the load error must come before any
    // message about defaults.
    EXPECT_EQ(out.rfind("Error LUA_ERRFILE loading lua file: lua/settings.lua\n", 0), 0u) << out;
    EXPECT_EQ(getSettingInt("width"), 1280);
    EXPECT_EQ(getSettingInt("height"), 720);
}

TEST_F(SettingsFile, Accessors) {
    EXPECT_EQ(getSetting("unknown"), "");
    // Depends on the getSetting() call above, which does the inserting.
    EXPECT_EQ(Settings.count("unknown"), 1u) << "an unknown key is inserted with an empty value";
    struct Case {
        const char* text;
        // Text without a leading number gives 0, and so does 99999999999, which overflows int
        // instead of being clamped; 2147483647, the largest 32-bit int, is kept.
        int value;
    } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"x1", 0}, {"", 0}, {"99999999999", 0}, {"2147483647", 2147483647}};
    for (Case c : cases) {
        setSetting("k", c.text);
        EXPECT_EQ(getSettingInt("k"), c.value) << c.text;
    }
}

// The real engine started with a broken settings file still opens a usable window and runs.
TEST(SettingsEndToEnd, BrokenSettingsStillStartTheGame) {
    test::GameFolder game;
    // Assigning nil in Lua leaves height undefined, hence the "not defined" message below, while
    // 0/0 is a number (NaN) with no integer value.
    game.write("lua/settings.lua", "width = 0/0 height = nil windowname = 5 vsync = 'x'");
    game.scene("function init() util.exitGame() end");
    auto run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("Setting \"height\" is not defined in settings.lua, using 720")) << run.out;
    EXPECT_TRUE(run.hasLine("Setting \"vsync\" is not an integer (x), using 0")) << run.out;
    EXPECT_NE(run.out.find("GL Renderer : "), std::string::npos);
}

}  // namespace
