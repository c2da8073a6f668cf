// The engine's system-dependent code lives in src/platform/: one header per concern, with its
// Linux code in src/platform/linux/ and its Windows code in src/platform/windows/. Elsewhere the
// engine calls those headers, so both systems build the same engine. UTF-8 names of files and
// folders reach the file system as they are written (Windows would read them in its ANSI code page
// without the platform's conversion).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "core/AssetFile.h"
#include "platform/Utf8Path.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Includes and calls that tie a file to one system, the command-line tools' included.
TEST(PlatformLayout, SystemCallsLiveOnlyInThePlatformFolder) {
    const std::regex systemBound(
        R"(#\s*include\s*<(X11/|xcb/|GL/glx|unistd\.h|fcntl\.h|sys/|windows\.h|io\.h|shellapi\.h)|)"
        R"(__linux__|_WIN32|\bsrandom\s*\(|\bsigaction\b|\bdup2\s*\(|\bgetenv\s*\(\s*"DISPLAY")");
    const fs::path src = fs::path(sourceDir()) / "src";
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path relative = entry.path().lexically_relative(src);
        const std::string first = relative.begin()->string();
        if (first == "platform" || !entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        ++scanned;
        std::smatch found;
        const std::string text = contentOf(entry.path());
        EXPECT_FALSE(std::regex_search(text, found, systemBound))
            << relative.generic_string() << " uses " << found.str() << ": move it behind a header in src/platform/";
    }
    EXPECT_GT(scanned, 50);
}

// Every concern is written for both systems: a Linux file without its Windows counterpart (or
// the reverse) would leave one build without it. (Headers inside a system's folder are that
// system's own helpers.)
TEST(PlatformLayout, EachConcernHasLinuxAndWindowsCode) {
    const fs::path platform = fs::path(sourceDir()) / "src" / "platform";
    std::set<std::string> linuxFiles, windowsFiles;
    for (const auto& e : fs::directory_iterator(platform / "linux"))
        if (e.path().extension() == ".cpp") linuxFiles.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(platform / "windows"))
        if (e.path().extension() == ".cpp") windowsFiles.insert(e.path().filename().string());
    EXPECT_EQ(linuxFiles, windowsFiles);
    for (const std::string& file : linuxFiles) {
        const std::string header = fs::path(file).stem().string() + ".h";
        EXPECT_TRUE(fs::exists(platform / header)) << file << " implements no header of src/platform/";
    }
    for (const char* concern : {"DisplayServer", "EndSignals", "DisplayConnection", "ScreenLayout", "FocusPointerQuery",
                                "NativeKeyboard", "PendingEvents", "StderrCapture", "RegularFile", "RandomSeed",
                                "ProgramStart", "SystemFont"})
        EXPECT_EQ(linuxFiles.count(std::string(concern) + ".cpp"), 1u) << concern;
}

TEST(Utf8Paths, NamesKeepTheirCharactersBothWays) {
    for (const std::string name : {"plain.txt", "café ☕/relevé.rec", "日本語/ファイル", "Ωmega/ünïcödé.lua"})
        EXPECT_EQ(orv::platform::utf8FromPath(orv::platform::pathFromUtf8(name)), name);
    EXPECT_EQ(orv::platform::genericUtf8FromPath(orv::platform::pathFromUtf8("a/b/../é.lua").lexically_normal()),
              "a/é.lua");
}

// A user's game in a folder with accents, recorded to a file with accents and replayed: every
// name reaches the files the user meant.
TEST(Utf8Paths, AGameInAnAccentedFolderRecordsAndReplays) {
    GameFolder game;
    game.component("count.lua", R"(
local n = 0
function fixedupdate() n = n + 1; if n == 20 then print("counted " .. n); util.exitGame() end end
)");
    game.scene(R"(function init() gameObject.new():addComponent("lua", "count.lua") end)");
    game.write("Données/readme.txt", "x");
    const std::string accented = game.path() + "/Partie d'été ☕";
    fs::create_directory_symlink(game.path(), orv::platform::pathFromUtf8(accented));
    EXPECT_TRUE(orv::isLoadableFile(game.path() + "/Données/readme.txt"));
    EXPECT_EQ(orv::unloadableReason(game.path() + "/Données"), "it is a folder");

    const std::string recording = "relevé ☕.rec";
    EngineRun recorded = runOrv(game.path() + "/Données", "--record " + shellQuoted(recording) + " " + shellQuoted(accented),
                                game.path() + "/recorded", 60);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out << recorded.err;
    EXPECT_TRUE(recorded.hasLine("counted 20")) << recorded.out;
    EXPECT_TRUE(fs::is_regular_file(orv::platform::pathFromUtf8(game.path() + "/Données/" + recording)));

    EngineRun replayed = runOrv(game.path() + "/Données", "--replay " + shellQuoted(recording) + " --fast " + shellQuoted(accented),
                                game.path() + "/replayed", 60);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.out << replayed.err;
    EXPECT_TRUE(replayed.hasLine("counted 20")) << replayed.out;
}

}  // namespace
