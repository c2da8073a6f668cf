// The Windows engine under Wine, where it differs from running the Linux tests against it: its
// picture beside the Linux engine's, and a game bundled for Windows players played from another
// folder. The suite runs these with ORV_ENGINE_UNDER_TEST naming build/orv-under-wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "Screenshot.h"
#include "TemplateGame.h"
#include "XWindow.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// A copy of the shipped game with its own window title, so the test finds its own window.
struct GameCopy {
    GameFolder folder;
    fs::path game;
    explicit GameCopy(const std::string& windowName) {
        game = fs::path(folder.path()) / "game";
        fs::copy(fs::path(sourceDir()) / "game", game, fs::copy_options::recursive);
        setWindowName(game.string(), windowName);
    }
};

// The start screen of the shipped game as `program` draws it: the picture is taken once the game
// says it waits for a key, and the window is then closed as a player closes it.
Screenshot startScreen(const std::string& program, const std::string& windowName, const std::string& outputBase) {
    GameCopy copy(windowName);
    auto running = std::async(std::launch::async,
                              [&] { return runProgram(program, copy.game.string(), "", outputBase, 120); });
    Screenshot shot;
    // The game says it waits before its first frame is shown: the picture is taken after the
    // next report of the start screen, once the window is mapped (the X server may map it later).
    const size_t waiting = waitForLine(outputBase + ".out", "[game] waiting for a key", 0, 100);
    if (waiting == std::string::npos ||
        waitForLineStarting(outputBase + ".out", "[pilot] step=", waiting, 60) == std::string::npos) {
        shot.error = "the game did not reach its start screen";
    } else if (unsigned long window = findWindow(windowName, 10)) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do shot = grabWindow(window);
        while (shot.empty() && std::chrono::steady_clock::now() < until);
        requestClose(window);
    } else {
        shot.error = "no window";
    }
    EngineRun run = running.get();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return shot;
}

}  // namespace

// The same game, on the same display, looks the same through Wine's WGL as through GLX: the same
// shaders, textures and text reach the same Mesa driver, so only rounding may differ.
TEST(WindowsEngine, TheStartScreenLooksAsOnLinux) {
    Screenshot onLinux = startScreen(ORV_BINARY, "start-linux", fs::temp_directory_path() / "orv-start-linux");
    Screenshot onWindows = startScreen(engineBinary(), "start-windows", fs::temp_directory_path() / "orv-start-windows");
    ASSERT_FALSE(onLinux.empty()) << onLinux.error;
    ASSERT_FALSE(onWindows.empty()) << onWindows.error;
    ASSERT_EQ(onWindows.width, onLinux.width);
    ASSERT_EQ(onWindows.height, onLinux.height);
    double total = 0;
    long far = 0;
    for (std::size_t i = 0; i < onLinux.pixels.size(); ++i) {
        const sf::Color a = onLinux.pixels[i], b = onWindows.pixels[i];
        const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        total += d / 3.0;
        if (d > 96) ++far;
    }
    const double mean = total / static_cast<double>(onLinux.pixels.size());
    const double farShare = static_cast<double>(far) / static_cast<double>(onLinux.pixels.size());
    if (mean >= 2.0 || farShare >= 0.002) {
        onLinux.save((fs::temp_directory_path() / "orv-start-linux.png").string());
        onWindows.save((fs::temp_directory_path() / "orv-start-windows.png").string());
    }
    EXPECT_LT(mean, 2.0) << "mean difference per channel";
    EXPECT_LT(farShare, 0.002) << "share of pixels far apart";
}

// An author on Linux makes a game and bundles it; a player unzips it where they like and starts it
// from somewhere else (a shortcut's working folder): the game finds its files beside its .exe.
TEST(WindowsEngine, ANewGameBundledForWindowsPlaysFromAnyFolder) {
    GameFolder home;
    const fs::path root = home.path();
    EngineRun made = runProgram(ORV_BINARY, root.string(), "--new mygame", (root / "new").string());
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    EngineRun bundled = runProgram(ORV_BINARY, root.string(), "--bundle dist mygame", (root / "bundle").string(), 300);
    ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
    fs::path zip;
    for (const auto& entry : fs::directory_iterator(root / "dist"))
        if (entry.path().string().ends_with("-windows-x86_64.zip")) zip = entry.path();
    ASSERT_FALSE(zip.empty()) << bundled.out;

    const fs::path unpacked = root / "players" / "games";
    fs::create_directories(unpacked);
    ASSERT_EQ(std::system(("unzip -q " + shellQuoted(zip.string()) + " -d " + shellQuoted(unpacked.string())).c_str()), 0);
    const fs::path exe = unpacked / "mygame" / "mygame.exe";
    ASSERT_TRUE(fs::is_regular_file(exe));
    ASSERT_TRUE(fs::is_regular_file(unpacked / "mygame" / "lua" / "settings.lua"));
    for (const char* library : {"openal", "alut", "sfml", "lua", "bullet", "mingw-w64-runtime"})
        EXPECT_FALSE(fs::is_empty(unpacked / "mygame" / "licenses" / library)) << "the licence of " << library;
    setWindowName((unpacked / "mygame").string(), "bundled-for-windows");

    const fs::path elsewhere = root / "desktop";
    fs::create_directories(elsewhere);
    const std::string output = (root / "play").string();
    auto running = std::async(std::launch::async, [&] {
        return runProgram(engineBinary(), elsewhere.string(), "", output, 120, "ORV_WINE_PROGRAM=" + shellQuoted(exe.string()));
    });
    const bool landed = waitForLine(output + ".out", kFirstLanding, 0, 100) != std::string::npos;
    if (unsigned long window = findWindow("bundled-for-windows", landed ? 10 : 1)) requestClose(window);
    EngineRun run = running.get();
    EXPECT_TRUE(landed) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the game wrote into the folder it was started from";
}
