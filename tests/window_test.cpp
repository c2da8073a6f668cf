// The window as the X server sees it: a close request ends the game; a resize is reported and
// rewrites the size settings.
#include <gtest/gtest.h>

#include <SFML/Window/Event.hpp>
#include <chrono>
#include <thread>

#include "Game.h"
#include "GameFolder.h"
#include "Settings.h"
#include "XWindow.h"

using namespace orv;

namespace {

TEST(Window, CloseRequestEndsTheRunWithExitCodeZero) {
    test::GameFolder game;
    game.settings("windowname = 'closeme'");
    game.scene("function init() print('running') end");
    auto running = game.start(30);
    unsigned long window = test::findWindow("closeme");
    ASSERT_NE(window, 0u) << "the game window did not appear";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(test::requestClose(window));
    test::EngineRun run = running.get();
    EXPECT_FALSE(run.timedOut) << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("running"));
}

// In-process: the frame loop of this test's own Game handles the resize event.
TEST(Window, ResizeIsReportedAndRewritesTheSizeSettings) {
    setSetting("width", "320");
    setSetting("height", "240");
    setSetting("windowname", "resizeme");
    setSetting("fov", "70");
    Game& game = Game::instance();
    for (int i = 0; i < 3; ++i) game.frame();
    std::string out;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    test::resizeWindow(game.getSystemHandle(), 400, 300);
    while (out.find("Video mode changed to 400 - 300\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        testing::internal::CaptureStdout();
        game.frame();
        out += testing::internal::GetCapturedStdout();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(out.find("Video mode changed to 400 - 300\n"), std::string::npos) << out;
    EXPECT_EQ(getSettingInt("width"), 400);
    EXPECT_EQ(getSettingInt("height"), 300);
}

}  // namespace
