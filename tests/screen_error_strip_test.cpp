// A script error shows in the window, not only on the console: a dark red strip across the top
// with the latest error and the way out, its text sized from the window (readable at 640 x 360
// and at 1920 x 1080), over the game's screen texts. Each kind of failure shows it: a component
// script that does not load, top-level code that raises, a scene whose "init" raises, a callback
// that raises. "showErrors = false" leaves the window as the game drew it. The console blocks
// stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "GameFolder.h"
#include "Screenshot.h"

using namespace orv::test;

namespace {

bool stripRed(sf::Color c) { return c.r >= 80 && c.r <= 140 && c.g < 30 && c.b < 30; }
bool bright(sf::Color c) { return c.r > 180 && c.g > 160; }

struct Failure {
    const char* name;
    const char* bad;         // the failing component's source ("" for none)
    const char* initTail;    // what the scene's init does after adding its components
    const char* consoleLine; // a line of the error block the console still prints
};

// The scene: a camera over a grey floor, a white screen text in the strip's place, the failing
// component, and a component that asks for the picture on its 4th frame (by then the frames
// after the error have been presented).
void makeGame(const GameFolder& game, const std::string& window, unsigned width, unsigned height, const Failure& f,
              const std::string& extraSettings = "") {
    game.settings("windowname = \"" + window + "\"\nwidth = " + std::to_string(width) +
                  "\nheight = " + std::to_string(height) + "\n" + extraSettings);
    game.component("bad.lua", f.bad);
    game.component("shooter.lua", screenshotLua() + R"(
local frames = 0
function update()
  frames = frames + 1
  if frames == 4 then screenshot("strip") util.exitGame() end
end
)");
    game.scene(std::string(R"(function init()
  local cam = gameObject.new(); cam:setPos(0, 1, 5); cam:addComponent("camera")
  local label = gameObject.new(); label:setPos(-4, 2, 0)
  label:addComponent("text", "TEXT UNDER THE STRIP TEXT UNDER THE STRIP")
  gameObject.new():addComponent("lua", "shooter.lua")
  )") + (f.bad[0] != '\0' ? "gameObject.new():addComponent(\"lua\", \"bad.lua\")\n" : "") + f.initTail + "\nend\n");
}

// The rows from the top down to where the strip ends, read at the window's right edge (no text
// reaches there); 0 when the first row is not the strip's.
int stripHeight(const Screenshot& shot) {
    int y = 0;
    while (y < static_cast<int>(shot.height) && stripRed(shot.at(static_cast<int>(shot.width) - 2, y))) ++y;
    return y;
}

const Failure kFailures[] = {
    {"load", "function update( x = end", "", "Error LUA_ERRSYNTAX loading lua file: lua/components/bad.lua"},
    {"chunk", "error(\"broken at the top\")", "", "lua/components/bad.lua:1: broken at the top"},
    {"init", "", "local x = nil; x.field = 1", "scene.lua:6: attempt to index a nil value (local 'x')"},
    {"callback", "function update() local t = nil; return t.field end", "",
     "lua/components/bad.lua:1: attempt to index a nil value (local 't')"},
};

}  // namespace

TEST(ErrorStrip, EachKindOfFailureShowsOverTheScene) {
    struct Size {
        unsigned width, height;
    } sizes[] = {{640, 360}, {1920, 1080}};
    for (const Size& size : sizes) {
        for (const Failure& f : kFailures) {
            SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            const std::string window = std::string("orvstrip") + f.name + std::to_string(size.width);
            GameFolder game;
            makeGame(game, window, size.width, size.height, f);
            auto running = game.start(60);
            Screenshot shot = takeRequestedShot(game.path(), "strip", window, 40);
            EngineRun run = running.get();
            EXPECT_FALSE(shot.empty()) << shot.error << run.out << run.err;
            if (shot.empty()) continue;
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_NE(run.out.find(f.consoleLine), std::string::npos) << f.consoleLine << "\n" << run.out;
            // The whole width of the top rows is the strip's (the screen text there is under it).
            const int w = static_cast<int>(shot.width), h = static_cast<int>(shot.height);
            EXPECT_EQ(shot.count(0, 0, w, 4, stripRed), w * 4);
            // Tall enough for a header, a message and the way out, in letters that grow with the
            // window: between a tenth and a half of its height at both sizes.
            const int strip = stripHeight(shot);
            EXPECT_GT(strip, h / 10);
            EXPECT_LT(strip, h / 2);
            // Its text: bright pixels inside it, in lines that scale too.
            EXPECT_GT(shot.count(0, 0, w, strip, bright), h) << "no text in the strip";
            if (HasFailure()) shot.save(game.path() + "/../" + window + ".png");
        }
    }
}

TEST(ErrorStrip, ShowErrorsFalseLeavesTheWindowAsTheGameDrewIt) {
    const Failure& callback = kFailures[3];
    for (const char* setting : {"showErrors = false", "showErrors = 0"}) {
        SCOPED_TRACE(setting);
        GameFolder game;
        makeGame(game, "orvstripoff", 640, 360, callback, setting);
        auto running = game.start(60);
        Screenshot shot = takeRequestedShot(game.path(), "strip", "orvstripoff", 40);
        EngineRun run = running.get();
        ASSERT_FALSE(shot.empty()) << shot.error << run.out << run.err;
        EXPECT_TRUE(run.out.find(callback.consoleLine) != std::string::npos) << run.out;
        EXPECT_EQ(shot.count(0, 0, static_cast<int>(shot.width), static_cast<int>(shot.height), stripRed), 0);
    }
}
