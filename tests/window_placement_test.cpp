// Where the game's window opens: centred on the primary monitor, or on the whole screen without
// one, and never beyond the screen's edges. Checked on screens of several sizes (a portrait one
// among them) by asking the X server where the engine's window is.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "WindowPlacement.h"

#ifdef ORV_HAVE_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

using namespace orv;
using namespace orv::test;

namespace {

TEST(WindowPlacement, CentredOnTheMonitorAndKeptOnTheScreen) {
    const ScreenArea hd{0, 0, 1920, 1080}, wide{0, 0, 2560, 1080};
    const ScreenArea right{1280, 0, 1280, 1024};
    struct Case {
        const char* what;
        sf::Vector2u size;
        ScreenArea screen;
        std::optional<ScreenArea> monitor;
        sf::Vector2i expected;
    } cases[] = {
        {"centred on the whole screen", {960, 540}, hd, std::nullopt, {480, 270}},
        {"centred on a monitor that is the whole screen", {960, 540}, hd, hd, {480, 270}},
        {"portrait screen", {960, 540}, {0, 0, 1080, 1920}, std::nullopt, {60, 690}},
        {"as large as the screen", {1920, 1080}, hd, std::nullopt, {0, 0}},
        {"wider than the screen", {2000, 540}, hd, std::nullopt, {0, 270}},
        {"larger than the screen", {4000, 3000}, hd, hd, {0, 0}},
        {"centred on the right monitor", {960, 540}, wide, right, {1440, 242}},
        {"wider than the monitor: from its left edge, kept on the screen", {1400, 500}, wide, right, {1160, 262}},
        {"taller than the monitor, not than the screen", {960, 1050}, wide, right, {1440, 0}},
        {"wider than the whole screen, on the right monitor", {3000, 500}, wide, right, {0, 262}},
        {"odd sizes round towards the top left", {961, 541}, hd, std::nullopt, {479, 269}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowPlace(c.size, c.screen, c.monitor), c.expected) << c.what;
}

// The engine's window as the X server sees it.
struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

Geometry windowGeometry(const std::string& display, const std::string& windowName) {
    Geometry g;
    std::istringstream shell(capture("DISPLAY=" + display + " timeout 10 xdotool search --name '^" + windowName +
                                     "' getwindowgeometry --shell"));
    for (std::string line; std::getline(shell, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

// Runs a game with `settings` on the display, and reads its window's place once the game says it
// runs; the game ends itself when the test leaves the file "done" in its folder.
Geometry placedWindow(const PrivateDisplay& display, const std::string& settings) {
    GameFolder game;
    game.settings("windowname = 'orvplacement'\n" + settings);
    game.scene("function init() gameObject.new():addComponent('lua', 'probe.lua') end\n");
    game.component("probe.lua", R"LUA(
local said = false
function update()
  if not said then said = true print("running") end
  local f = io.open("done") if f then f:close() util.exitGame() end
end
)LUA");
    auto running = game.start(60, "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null");
    Geometry g;
    if (waitForLine(game.liveOutputPath(), "running", 0, 50) != std::string::npos)
        g = windowGeometry(display.name(), "orvplacement");
    std::ofstream(game.path() + "/done") << "\n";
    EngineRun run = running.get();
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return g;
}

TEST(WindowPlacement, TheWindowOpensWhollyOnScreensOfSeveralSizes) {
    const std::string window = "width = 960\nheight = 540\n";
    struct Case {
        const char* screen;
        std::vector<std::string> arguments;
        std::string settings;
        Geometry expected;
    } cases[] = {
        {"1920x1080x24", {}, window, {480, 270, 960, 540}},
        {"1280x720x24", {}, window, {160, 90, 960, 540}},
        {"1080x1920x24", {}, window, {60, 690, 960, 540}},   // portrait
        {"800x600x24", {}, window, {0, 30, 960, 540}},       // wider than the screen
        {"640x480x24", {}, window, {0, 0, 960, 540}},        // larger than the screen
        {"1920x1080x24", {"-extension", "RANDR"}, window, {480, 270, 960, 540}},  // no XRandR: the whole screen
        // The borderless full-screen window is one pixel wider than the screen.
        {"1280x720x24", {}, "fullscreen = 1\n", {0, 0, 1281, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.settings);
        PrivateDisplay display(c.screen, c.arguments);
        ASSERT_TRUE(display.ok()) << "could not start Xvfb";
        Geometry g = placedWindow(display, c.settings);
        EXPECT_EQ(g.x, c.expected.x);
        EXPECT_EQ(g.y, c.expected.y);
        EXPECT_EQ(g.width, c.expected.width);
        EXPECT_EQ(g.height, c.expected.height);
    }
}

// Two monitors side by side, the right one primary and shorter: the window is centred on it.
TEST(WindowPlacement, TheWindowOpensOnThePrimaryMonitor) {
#ifndef ORV_HAVE_XRANDR
    GTEST_SKIP() << "built without XRandR";
#else
    PrivateDisplay display("2560x1080x24");
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    // The monitors are the test's connection's own: it stays open while the game runs.
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    auto addMonitor = [&](const char* name, bool primary, int left, int width, int height) {
        XRRMonitorInfo* m = XRRAllocateMonitor(x, 0);
        m->name = XInternAtom(x, name, False);
        m->primary = primary;
        m->automatic = False;
        m->x = left;
        m->y = 0;
        m->width = width;
        m->height = height;
        m->mwidth = width / 4;
        m->mheight = height / 4;
        XRRSetMonitor(x, DefaultRootWindow(x), m);
        XFree(m);
    };
    addMonitor("LEFT", false, 0, 1280, 1080);
    addMonitor("RIGHT", true, 1280, 1280, 1024);
    XSync(x, False);
    Geometry g = placedWindow(display, "width = 960\nheight = 540\n");
    EXPECT_EQ(g.x, 1440);
    EXPECT_EQ(g.y, 242);
    XCloseDisplay(x);
#endif
}

}  // namespace
