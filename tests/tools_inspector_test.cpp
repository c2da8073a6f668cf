// The inspector (--inspect, F1) over a scene of 10 000 objects with a light and a failing
// script: it draws its window over the game, and the game prints exactly what it prints without it.
// Over the shipped game's own start screen, which draws meshes, it shows as well. Without
// --inspect F1 is the game's key like any other; with it, F1 hides the inspector and the game
// then has the keyboard. The pointer that roamed while the inspector was shown does not move the
// game's view when F1 hides it.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "Screenshot.h"
#include "RecordingComponent.h"
#include "TemplateGame.h"
#include "XWindow.h"
#include "GameObject.h"
#include "Registry.h"
#include "components/LightComponent.h"
#include "components/TextComponent.h"
#include "tools/Inspector.h"

using namespace orv::test;

namespace {

const char* kScene = R"LUA(
function init()
  local camera = gameObject.new(); camera:setName("Camera"); camera:setPos(0, 1, -5)
  camera:addComponent("camera")
  local lamp = gameObject.new(); lamp:setName("Lamp"); lamp:setPos(0, 3, 0)
  lamp:addComponent("spotlight", 1, 0.8, 0.6, 9)
  for i = 1, 5000 do
    local o = gameObject.new(); o:setName("Root" .. i); o:setPos(i % 50, 0, i // 50)
    local c = gameObject.new(); c:setName("Child" .. i); c:setParent(o); c:setPos(0, 1, 0)
    if i % 7 == 0 then c:setActive(false) end
  end
  local ball = gameObject.new(); ball:setName("Ball"); ball:setPos(0, 3, 0)
  ball:addComponent("spherecollider", 0.3, 1)
  local floor = gameObject.new(); floor:setName("Floor"); floor:addComponent("boxcollider", 20, 0.2, 20, 0)
  local d = gameObject.new(); d:setName("Driver"); d:addComponent("lua", "driver.lua")
  d:addComponent("lua", "bad.lua")
end
)LUA";

const char* kBad = R"LUA(
local n = 0
function fixedupdate() n = n + 1; if n == 5 then error("deliberate failure") end end
)LUA";

// Reports at fixed steps, may take a picture, and ends once the file "stop" exists.
std::string driver(bool shot) {
    return screenshotLua() + R"LUA(
local steps = 0
function start() print("[driver] ready") end
function fixedupdate()
  steps = steps + 1
  if steps == 60 or steps == 120 then
    local x, y, z = gameObject.find("Ball"):getWorldPos()
    print(string.format("[driver] %d ball %.5f %.5f %.5f child %s", steps, x, y, z, tostring(gameObject.find("Child4999") ~= nil)))
  end
end
function update()
  if steps >= 120 and not ended then
    )LUA" + std::string(shot ? "screenshot('overlay')" : "") + R"LUA(
    local f = io.open("stop")
    if f then f:close(); ended = true; print("[driver] end"); util.exitGame() end
  end
end
)LUA";
}

void makeGame(const GameFolder& game, const std::string& windowName, bool shot) {
    game.settings("windowname = \"" + windowName + "\"\nwidth = 480\nheight = 360");
    game.scene(kScene);
    game.component("driver.lua", driver(shot));
    game.component("bad.lua", kBad);
}

struct ShotRun {
    EngineRun run;
    Screenshot shot;
};

ShotRun runWithShot(const std::string& windowName, const std::string& args) {
    GameFolder game;
    makeGame(game, windowName, true);
    game.write("stop", "");
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), args, game.path() + "/run", 120); });
    ShotRun r;
    r.shot = takeRequestedShot(game.path(), "overlay", windowName, 90.0);
    r.run = running.get();
    return r;
}

}  // namespace

TEST(Inspector, OpenFromTheStartItDrawsAndChangesNoConsoleLine) {
    ShotRun plain = runWithShot("inspectplain", "");
    ShotRun inspected = runWithShot("inspectopen", "--inspect");
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.out << plain.run.err;
    ASSERT_EQ(inspected.run.exitCode, 0) << inspected.run.out << inspected.run.err;
    EXPECT_TRUE(plain.run.hasLine("[driver] end")) << plain.run.out;
    EXPECT_NE(plain.run.out.find("deliberate failure"), std::string::npos);
    EXPECT_EQ(plain.run.out, inspected.run.out);

    ASSERT_FALSE(plain.shot.empty()) << plain.shot.error;
    ASSERT_FALSE(inspected.shot.empty()) << inspected.shot.error;
    // The window covers the top left of the picture; without it the same place shows the scene.
    int differing = 0;
    for (int y = 12; y < 200; ++y)
        for (int x = 12; x < 300; ++x)
            if (plain.shot.at(x, y) != inspected.shot.at(x, y)) ++differing;
    if (differing < 5000 || std::getenv("ORV_SAVE_SHOT")) inspected.shot.save("/tmp/inspector-shot.png");
    EXPECT_GT(differing, 5000) << "the inspector's window was not drawn";
}

TEST(Inspector, F1ShowsAndHidesItWhileTheGameRuns) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
    GameFolder reference;
    makeGame(reference, "f1test", false);
    reference.write("stop", "");
    EngineRun expected = runOrv(reference.path(), "", reference.path() + "/run", 120, env);
    ASSERT_EQ(expected.exitCode, 0) << expected.out << expected.err;

    GameFolder game;
    makeGame(game, "f1test", false);
    const std::string out = game.path() + "/run";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "", out, 120, env); });
    ASSERT_NE(waitForLine(out + ".out", "[driver] ready", 0, 90), std::string::npos) << readText(out + ".out");
    for (int i = 0; i < 5; ++i) {
        std::system((env + " timeout 10 xdotool key F1").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    game.write("stop", "");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, expected.out);
}

namespace {

namespace fs = std::filesystem;

// The shipped game itself (its scripts, level and assets) in a window of the given name. Its start
// screen draws the level's meshes behind the title texts.
void linkShippedGame(const GameFolder& game, const std::string& windowName) {
    const fs::path shipped = fs::path(sourceDir()) / "game";
    const fs::path here(game.path());
    game.settings("windowname = \"" + windowName + "\"\nwidth = 800\nheight = 600");
    fs::remove_all(here / "lua" / "components");
    fs::remove(here / "lua" / "scene.lua");
    fs::create_directory_symlink(shipped / "lua" / "components", here / "lua" / "components");
    fs::create_symlink(shipped / "lua" / "scene.lua", here / "lua" / "scene.lua");
    fs::create_symlink(shipped / "lua" / "level.lua", here / "lua" / "level.lua");
    for (const char* folder : {"meshes", "textures", "sounds", "shaders"})
        fs::create_directory_symlink(shipped / folder, here / folder);
}

// The shipped game's start screen, some frames after it came up, with the given options.
Screenshot startScreen(const std::string& windowName, const std::string& args, EngineRun& run) {
    GameFolder game;
    linkShippedGame(game, windowName);
    const std::string out = game.path() + "/run";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), args, out, 120); });
    Screenshot shot;
    size_t at = waitForLine(out + ".out", "[game] waiting for a key", 0, 90);
    // The start screen reports every 6 fixed steps: two reports later it has been drawn again.
    if (at != std::string::npos) at = waitForLineStarting(out + ".out", "[pilot] step=", at, 60);
    if (at != std::string::npos) at = waitForLineStarting(out + ".out", "[pilot] step=", at, 60);
    unsigned long window = findWindow(windowName, 10.0);
    if (at != std::string::npos) shot = grabWindow(window);
    else shot.error = "the start screen did not come up: " + readText(out + ".out");
    requestClose(window);
    run = running.get();
    return shot;
}

// Dear ImGui's title bars and headers: blue, brighter than the game's dark blue text outline.
bool inspectorBlue(sf::Color c) { return c.b > c.r + 40 && c.g > 30 && c.b > 70; }

}  // namespace

TEST(Inspector, ShowsOverTheShippedGamesStartScreen) {
    EngineRun plainRun, inspectedRun;
    Screenshot plain = startScreen("shippedplain", "", plainRun);
    Screenshot inspected = startScreen("shippedinspect", "--inspect", inspectedRun);
    ASSERT_FALSE(plain.empty()) << plain.error;
    ASSERT_FALSE(inspected.empty()) << inspected.error;
    EXPECT_EQ(plainRun.exitCode, 0) << plainRun.out << plainRun.err;
    EXPECT_EQ(inspectedRun.exitCode, 0) << inspectedRun.out << inspectedRun.err;
    // The inspector's window opens at the top left, 460 pixels wide: its title bar and section
    // headers are there. Without it the same place shows the dark level.
    const int withInspector = inspected.count(10, 10, 470, 220, inspectorBlue);
    const int without = plain.count(10, 10, 470, 220, inspectorBlue);
    if (withInspector < 4000 || std::getenv("ORV_SAVE_SHOT")) {
        inspected.save("/tmp/inspector-shipped.png");
        plain.save("/tmp/inspector-shipped-plain.png");
    }
    EXPECT_LT(without, 200);
    EXPECT_GT(withInspector, 4000) << "the inspector's window was not drawn over the game's meshes";
    int differing = 0;
    for (int y = 10; y < 220; ++y)
        for (int x = 10; x < 470; ++x)
            if (plain.at(x, y) != inspected.at(x, y)) ++differing;
    EXPECT_GT(differing, 30000);
}

namespace {

// Reports F1 and W as the game's scripts see them; ends when W is released.
const char* kKeyProbe = R"LUA(
function start() print("[keys] ready") end
function fixedupdate()
  for _, name in ipairs({"F1", "W"}) do
    if keys.down(keys[name]) then print("[keys] " .. name .. " down") end
    if keys.up(keys[name]) then print("[keys] " .. name .. " up") end
  end
  if keys.up(keys.W) then util.exitGame() end
end
)LUA";

}  // namespace

TEST(Inspector, F1IsTheGamesKeyWithoutInspectAndTheInspectorsWithIt) {
    struct Case {
        const char* args;
        bool gameSeesF1;
    } cases[] = {{"", true}, {"--inspect", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        PrivateDisplay display;
        ASSERT_TRUE(display.ok()) << "could not start Xvfb";
        const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
        const std::string x = env + " timeout 10 xdotool ";
        GameFolder game;
        game.scene(R"(function init() gameObject.new():addComponent("lua", "probe.lua") end)");
        game.component("probe.lua", kKeyProbe);
        const std::string out = game.path() + "/run";
        auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), c.args, out, 120, env); });
        size_t at = waitForLine(out + ".out", "[keys] ready", 0, 60);
        ASSERT_NE(at, std::string::npos) << readText(out + ".out");
        // F1 held until the game has seen it (without --inspect); with --inspect a tap hides the
        // inspector.
        if (c.gameSeesF1) {
            std::system((x + "keydown F1").c_str());
            EXPECT_NE(waitForLine(out + ".out", "[keys] F1 down", at, 30), std::string::npos) << readText(out + ".out");
            std::system((x + "keyup F1").c_str());
            EXPECT_NE(waitForLine(out + ".out", "[keys] F1 up", at, 30), std::string::npos) << readText(out + ".out");
        } else {
            std::system((x + "key F1").c_str());
        }
        // The game has the keyboard: W is seen, and its release ends the game.
        std::system((x + "keydown w").c_str());
        EXPECT_NE(waitForLine(out + ".out", "[keys] W down", at, 30), std::string::npos) << readText(out + ".out");
        std::system((x + "keyup w").c_str());
        EngineRun run = running.get();
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.hasLine("[keys] F1 down"), c.gameSeesF1) << run.out;
        EXPECT_TRUE(run.hasLine("[keys] W up")) << run.out;
    }
}

namespace {

// Dear ImGui on its own, without a window or GL: the inspector's widgets are made and laid out as
// in the game, and the text it shows is read back through Dear ImGui's text log (handed over as
// the clipboard), which takes only what is drawn: an item scrolled out of the window, or lying
// past the edge of the screen, is not.
class Overlay {
public:
    Overlay(float width, float height) {
        _context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60.0f;
        io.SetClipboardTextFn = [](void*, const char* text) { shown() += text; };
        resize(width, height);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~Overlay() { ImGui::DestroyContext(_context); }
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    void resize(float width, float height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }

    // One frame with the pointer at `pointer`, the left button held or not and the wheel turned by
    // `wheel` notches (negative: down); returns the text the inspector showed.
    std::string frame(ImVec2 pointer = ImVec2(-1, -1), bool down = false, float wheel = 0.0f) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        io.MouseWheel = wheel;
        // The log started here ends with the inspector's window, and goes to the "clipboard".
        shown().clear();
        ImGui::NewFrame();
        ImGui::LogToClipboard();
        orv::Inspector::draw(1);
        ImGui::Render();
        return shown();
    }

    static ImGuiWindow* inspector() { return ImGui::FindWindowByName("Inspector (F1)"); }
    // A child window of the inspector, by the name it was made with.
    static ImGuiWindow* child(const std::string& name) {
        const std::string prefix = std::string("Inspector (F1)/") + name + "_";
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (std::string(window->Name).rfind(prefix, 0) == 0) return window;
        return nullptr;
    }

private:
    static std::string& shown() {
        static std::string text;
        return text;
    }
    ImGuiContext* _context = nullptr;
};

}  // namespace

// In the window of a new game (960 x 540) the inspector's window fits the screen and scrolls:
// turning the wheel over it brings every section into view, down to the last line of the last
// one. It still fits after the game's window is made smaller. The selected object's components
// are listed by the type name a script adds them with, their class beside it.
TEST(Inspector, EverySectionCanBeReachedInASmallWindowAndComponentsShowTheirTypeNames) {
    using namespace orv;
    auto* lamp = new GameObject(nullptr);
    lamp->setName("Lamp");
    lamp->addComponent(new LightComponent(sf::Color(255, 255, 255), 5.0f, 0.0f));
    auto* spot = new LightComponent(sf::Color(255, 255, 255), 5.0f, 0.0f);
    spot->_cosInner = 0.9f;
    spot->_cosOuter = 0.8f;
    lamp->addComponent(spot);
    lamp->addComponent(new TextComponent());
    std::vector<std::string> log;
    lamp->addComponent(new test::RecordingComponent("engine-made", &log));
    Registry::instance().registerAndStart();

    Overlay overlay(960, 540);
    Inspector::setVisible(true);
    std::string seen = overlay.frame();
    seen += overlay.frame();
    ImGuiWindow* window = Overlay::inspector();
    ASSERT_NE(window, nullptr);
    EXPECT_LE(window->Pos.x + window->Size.x, 960.0f);
    EXPECT_LE(window->Pos.y + window->Size.y, 540.0f);

    // Select the lamp: the first row of the object tree, scrolled into view first.
    ImGuiWindow* tree = Overlay::child("tree");
    ASSERT_NE(tree, nullptr);
    const ImVec2 over(window->Pos.x + 20.0f, window->Pos.y + 60.0f);
    for (int i = 0; i < 100 && tree->Pos.y + 40.0f > window->Pos.y + window->Size.y - 20.0f; ++i)
        seen += overlay.frame(over, false, -1.0f);
    seen += overlay.frame(over);
    const ImVec2 row(tree->Pos.x + 60.0f, tree->Pos.y + tree->WindowPadding.y + ImGui::GetFontSize() * 0.5f + 1.0f);
    ASSERT_LT(row.y, 540.0f) << "the object tree could not be scrolled into view";
    seen += overlay.frame(row);
    seen += overlay.frame(row, true);
    seen += overlay.frame(row, false);

    // Down a notch per frame until the end (and a few frames more: the scroll eases in).
    float before = -1.0f;
    for (int i = 0; i < 300; ++i) {
        seen += overlay.frame(over, false, -1.0f);
        if (i > 10 && window->Scroll.y == before && window->Scroll.y >= window->ScrollMax.y) break;
        before = window->Scroll.y;
    }
    EXPECT_GT(window->ScrollMax.y, 0.0f) << "the test needs a window with more than fits";
    for (const char* header : {"Frame time", "Frame profile", "Objects", "Selected object", "Lights", "Lua errors"})
        EXPECT_NE(seen.find(std::string("### ") + header + " ###"), std::string::npos) << header << "\n" << seen;
    EXPECT_NE(seen.find("No Lua error so far."), std::string::npos) << "the last line of the last section\n" << seen;
    EXPECT_NE(seen.find("Name: Lamp"), std::string::npos) << seen;
    for (const char* component : {"light  (LightComponent)", "spotlight  (LightComponent)", "text  (TextComponent)"})
        EXPECT_NE(seen.find(component), std::string::npos) << component << "\n" << seen;
    // A component no type name makes: its class alone.
    EXPECT_NE(seen.find("test::RecordingComponent"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("(test::RecordingComponent)"), std::string::npos) << seen;

    // A smaller game window: the inspector shrinks with it.
    overlay.resize(640, 360);
    overlay.frame();
    overlay.frame();
    EXPECT_LE(window->Pos.y + window->Size.y, 360.0f);
    EXPECT_LE(window->Pos.x + window->Size.x, 640.0f);

    Inspector::setVisible(false);
    Registry::instance().destroyAllSoft();
    Registry::instance().processDeletion();
}

namespace {

// The dark blue outline of the engine's screen texts, drawn unblended: no part of the inspector
// has this colour, and the inspector's window shows almost nothing of what lies under it.
bool textOutline(sf::Color c) { return c.r < 35 && c.g < 35 && c.b > 90; }

}  // namespace

// The game `orv --new` writes shows a line of text near the top left corner, where the inspector
// opens: with --inspect the inspector's window covers the text, not the other way round.
TEST(Inspector, ScreenTextsStayUnderTheInspectorInANewGame) {
    GameFolder elsewhere;
    EngineRun made = runOrv(elsewhere.path(), "--new mygame", elsewhere.path() + "/new");
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    const std::string folder = elsewhere.path() + "/mygame";
    struct Case {
        const char* args;
        const char* windowName;
    } cases[] = {{"", "newgameplain"}, {"--inspect", "newgameinspect"}};
    int outline[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.args);
        setWindowName(folder, c.windowName);
        const std::string out = elsewhere.path() + "/" + c.windowName;
        auto running = std::async(std::launch::async,
                                  [&] { return runOrv(elsewhere.path(), std::string(c.args) + " mygame", out, 120); });
        Screenshot shot;
        size_t at = waitForLine(out + ".out", kFirstLanding, 0, 90);
        unsigned long window = findWindow(c.windowName, 10.0);
        if (at != std::string::npos && window != 0) shot = grabWindow(window);
        if (window != 0) requestClose(window);
        EngineRun run = running.get();
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out;
        ASSERT_EQ(shot.width, 960u);
        ASSERT_EQ(shot.height, 540u);
        // "Watch the crate. Esc quits." at (20, 20), inside the inspector's window (from (10, 10), 460 wide).
        outline[i] = shot.count(10, 10, 470, 80, textOutline);
        if (std::getenv("ORV_SAVE_SHOT")) shot.save("/tmp/" + std::string(c.windowName) + ".png");
    }
    EXPECT_GT(outline[0], 200) << "the text is not where the test expects it";
    EXPECT_LT(outline[1], 20) << "the text was drawn over the inspector";
}

namespace {

// Reports every movement of the pointer the game reads, once that it has W held (from update,
// after the frame's mouse sampling), and ends when W goes up.
std::string pointerProbe(bool locked) {
    return std::string(locked ? "" : "unlock = true\n") + R"LUA(
local sawW = false
function start()
  if unlock then mouse.setLock(false) end
  print("[pointer] ready")
end
function fixedupdate()
  if keys.up(keys.W) then util.exitGame() end
end
function update()
  local dx, dy = mouse.delta()
  if dx ~= 0 or dy ~= 0 then print(string.format("[pointer] delta %d %d", dx, dy)) end
  if keys.pressed(keys.W) and not sawW then sawW = true; print("[pointer] W held") end
end
)LUA";
}

std::vector<std::string> pointerLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(text))
        if (line.rfind("[pointer] ", 0) == 0) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Inspector, HidingItGivesTheGameNoPointerMovement) {
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "mouse locked" : "mouse unlocked");
        PrivateDisplay display;
        ASSERT_TRUE(display.ok()) << "could not start Xvfb";
        const std::string env = "DISPLAY=" + display.name() + " ALSOFT_DRIVERS=null";
        const std::string x = env + " timeout 10 xdotool ";
        GameFolder game;
        game.scene(R"(function init() gameObject.new():addComponent("lua", "probe.lua") end)");
        game.component("probe.lua", pointerProbe(locked));
        const std::string recording = game.path() + "/pointer.rec", out = game.path() + "/run";
        auto running = std::async(std::launch::async, [&] {
            return runOrv(game.path(), "--inspect --record " + shellQuoted(recording), out, 120, env);
        });
        size_t at = waitForLine(out + ".out", "[pointer] ready", 0, 60);
        ASSERT_NE(at, std::string::npos) << readText(out + ".out");
        // Shown from the start, the inspector has the mouse: the pointer goes far from the window's
        // centre, unseen by the game. F1 hides it; W held shows that the game reads input again.
        std::system((x + "mousemove 5 5").c_str());
        std::system((x + "key F1").c_str());
        std::system((x + "keydown w").c_str());
        at = waitForLine(out + ".out", "[pointer] W held", at, 30);
        ASSERT_NE(at, std::string::npos) << readText(out + ".out");
        // A real movement is read as it is: 40, 25 from where the pointer is (with the lock on, the
        // centre it was put back to). A move that lands between the engine's read of the pointer and
        // the lock's re-centring is undone unseen, so it is made again until it is seen.
        const std::string where = env + " xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\\1 \\2/'";
        const std::string from = capture(where);
        int px = 0, py = 0;
        std::istringstream(from) >> px >> py;
        const std::string moved = std::to_string(px + 40) + " " + std::to_string(py + 25);
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::system((x + "mousemove " + moved).c_str());
            if (!locked) break;
            // The lock puts the pointer back in the next frame, whether its read saw the move or not.
            for (int wait = 0; wait < 3000 && capture(where) == moved; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (readText(out + ".out").find("\n[pointer] delta 40 25\n", at - 1) != std::string::npos) break;
        }
        EXPECT_NE(waitForLine(out + ".out", "[pointer] delta 40 25", at, 30), std::string::npos) << readText(out + ".out");
        std::system((x + "keyup w").c_str());
        EngineRun run = running.get();
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        // No movement before the one made: hiding the inspector moved nothing.
        const std::vector<std::string> lines = pointerLines(run.out);
        ASSERT_GE(lines.size(), 3u) << run.out;
        EXPECT_EQ(lines[1], "[pointer] W held") << run.out;
        for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], "[pointer] delta 40 25") << run.out;

        EngineRun replay =
            runOrv(game.path(), "--replay " + shellQuoted(recording) + " --fast", game.path() + "/replay", 120, env);
        ASSERT_EQ(replay.exitCode, 0) << replay.out << replay.err;
        EXPECT_EQ(pointerLines(replay.out), lines);
    }
}
