// A lit, textured scene built by script through "addComponent" only (camera, lights, meshes of
// every material kind, texts, sprites), rendered by the engine and checked on the window's pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "Screenshot.h"
#include "render_support.h"

using namespace orv::test;

namespace {

std::string uniqueWindowName(const char* base) { return std::string(base) + std::to_string(getpid()); }

bool white(sf::Color c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool magenta(sf::Color c) { return c.r > 200 && c.g < 60 && c.b > 200; }

// Window 320 x 240, camera at the origin looking along +z, vertical field of view 70: a point
// (x, y, 4) appears at window (160 - 42.85 x, 120 - 42.85 y).
void writeAssets(const GameFolder& game) {
    writeFile(game.path() + "/meshes/quad.obj", quadObj(0.9f));
    writePng(game.path() + "/textures/white.png", 4, 4, [](unsigned, unsigned) { return sf::Color::White; });
    writePng(game.path() + "/textures/black.png", 4, 4, [](unsigned, unsigned) { return sf::Color::Black; });
    writePng(game.path() + "/textures/red.png", 4, 4, [](unsigned, unsigned) { return sf::Color(255, 0, 0); });
    writePng(game.path() + "/textures/halfwhite.png", 4, 4,
             [](unsigned, unsigned) { return sf::Color(255, 255, 255, 128); });
    writePng(game.path() + "/textures/flat.png", 4, 4, [](unsigned, unsigned) { return sf::Color(128, 128, 255); });
    writePng(game.path() + "/sprites/magenta.png", 24, 24, [](unsigned, unsigned) { return sf::Color(255, 0, 255); });
}

}  // namespace

TEST(ScreenScene, BuiltByAddComponentRendersMeshesTextsAndSprites) {
    GameFolder game;
    writeAssets(game);
    std::string window = uniqueWindowName("orvscene");
    game.settings("windowname = \"" + window + "\"\nfov = 70\nmeshDir = \"" + game.path() + "/meshes/\"\ntexDir = \"" +
                  game.path() + "/textures/\"");
    game.scene(R"LUA(
function quad(x, ...)
  local o = gameObject.new()
  o:setPos(x, -1, 4)
  o:addComponent(...)
  return o
end
function init()
  local cam = gameObject.new()
  cam:addComponent("camera")
  local lamp = gameObject.new()
  lamp:addComponent("light", 1, 1, 1, 20)
  -- a spot light from the camera's place along +z, onto the glowing quad
  local spot = gameObject.new()
  spot:setPos(0, -1, 0)
  spot:addComponent("spotlight", 1, 1, 1, 10)
  -- every material kind, left to right on the screen (+x shows on the left)
  quad(2.4, "mesh", "quad.obj", "white.png", "black.png", "flat.png")
  quad(1.2, "mesh", "debug", "quad.obj", "white.png", "black.png", "flat.png")
  local glow = quad(0, "mesh", "glow", "quad.obj", "black.png", "black.png", "flat.png")
  glow:addComponent("fluorlight")
  quad(-1.2, "mesh", "emit", "quad.obj", "red.png", "black.png", "flat.png")
  quad(-2.4, "mesh", "transparent", "quad.obj", "halfwhite.png", "black.png", "flat.png")
  -- texts: placed at start at the mirrored local position
  local label = gameObject.new()
  label:setPos(-100, 40, 5)
  label:addComponent("text", "Hi")
  local gone = gameObject.new()
  gone:setName("gone")
  gone:setPos(-200, 0, 0)
  gone:addComponent("text", "Gone")
  local deleted = gameObject.new()
  deleted:setName("deleted")
  deleted:setPos(-20, 0, 0)
  deleted:setText("Deleted")
  -- sprites: one drawn centred at (160, 215), one whose texture is missing
  local sprite = gameObject.new()
  sprite:setPos(-160, 215, 0)
  sprite:addComponent("sprite", "sprites/magenta.png")
  sprite:addComponent("sprite", "sprites/missing.png")
  local driver = gameObject.new()
  driver:addComponent("lua", "driver.lua")
end
)LUA");
    game.component("driver.lua", screenshotLua() + R"LUA(
frame = 0
function update()
  frame = frame + 1
  if frame == 2 then
    gameObject.find("gone"):removeComponent("text")
    gameObject.find("deleted"):delete()
  end
  if frame == 5 then screenshot("scene") end
  if frame == 6 then util.exitGame() end
end
)LUA");

    auto running = game.start(30);
    Screenshot shot = takeRequestedShot(game.path(), "scene", window);
    EngineRun run = running.get();
    ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("Error loading texture: sprites/missing.png")) << run.out;
    ASSERT_EQ(shot.width, 320u);
    ASSERT_EQ(shot.height, 240u);

    // Meshes at window y 163: the lit white quad, the debug one, the glowing black one (green
    // only), the emitting red one (lit red plus glow) and the half-transparent one.
    sf::Color spec = shot.at(57, 163), debug = shot.at(108, 160), glow = shot.at(160, 163);
    sf::Color emit = shot.at(211, 163), clear = shot.at(263, 163);
    EXPECT_GT(spec.r, 150) << describe(spec);
    EXPECT_GT(debug.r, 150) << describe(debug);
    EXPECT_GT(glow.g, 60) << describe(glow);
    EXPECT_LT(glow.r, 30) << describe(glow);
    EXPECT_GT(emit.r, 120) << describe(emit);
    EXPECT_GT(emit.g, 40) << describe(emit);
    EXPECT_GT(clear.r, 30) << describe(clear);
    EXPECT_LT(clear.r, spec.r) << describe(clear);
    EXPECT_EQ(shot.at(160, 100), sf::Color::Black) << "nothing above the quads";

    // "Hi" at (100, 40): white glyphs there, none at the top-left corner where an unplaced text
    // would sit, none where the removed and the deleted texts were.
    EXPECT_GT(shot.count(95, 35, 200, 110, white), 30);
    EXPECT_EQ(shot.count(0, 0, 90, 34, white), 0);
    EXPECT_EQ(shot.count(195, 0, 320, 34, white), 0);
    EXPECT_EQ(shot.count(15, 0, 90, 34, white), 0);
    // The sprite is centred at (160, 215), 24 pixels wide.
    EXPECT_TRUE(magenta(shot.at(160, 215))) << describe(shot.at(160, 215));
    EXPECT_TRUE(magenta(shot.at(150, 205))) << describe(shot.at(150, 205));
    EXPECT_FALSE(magenta(shot.at(160, 230))) << describe(shot.at(160, 230));
    EXPECT_FALSE(magenta(shot.at(145, 215))) << describe(shot.at(145, 215));

    if (HasFailure()) {
        std::string picture = "/tmp/" + window + ".png";
        shot.save(picture);
        ADD_FAILURE() << "the window's picture: " << picture;
    }
}

// A text made during play (as the game's end screen makes its texts, in a script callback) is
// already at its place in the first frame that shows it: never at the top-left corner first.
TEST(ScreenScene, TextsMadeDuringPlayShowAtTheirPlaceInTheirFirstFrame) {
    GameFolder game;
    std::string window = uniqueWindowName("orvtextfirst");
    game.settings("windowname = \"" + window + "\"");
    game.scene(R"(function init() gameObject.new():addComponent("lua", "driver.lua") end)");
    // Frame 5 makes a large text with addComponent and a small one with setText; frame 6 asks
    // for the picture, which shows frame 5, the first frame that draws them.
    game.component("driver.lua", screenshotLua() + R"LUA(
frame = 0
function update()
  frame = frame + 1
  if frame == 5 then
    local big = gameObject.new(); big:setPos(-120, 100, 0); big:addComponent("text", "Won")
    local small = gameObject.new(); small:setPos(-120, 180, 0); small:setText("R: again")
  end
  if frame == 6 then screenshot("first") end
  if frame == 7 then util.exitGame() end
end
)LUA");
    auto running = game.start(30);
    Screenshot shot = takeRequestedShot(game.path(), "first", window);
    EngineRun run = running.get();
    ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Both at their places, nothing at the top-left corner.
    EXPECT_GT(shot.count(115, 95, 260, 170, white), 30);
    EXPECT_GT(shot.count(115, 175, 260, 215, white), 10);
    EXPECT_EQ(shot.count(0, 0, 110, 90, white), 0) << "a text showed at the top-left corner before its place";
    if (HasFailure()) {
        std::string picture = "/tmp/" + window + ".png";
        shot.save(picture);
        ADD_FAILURE() << "the window's picture: " << picture;
    }
}

// A game folder without its font (or with something that is no font file in its place) still shows
// its texts, in a system font, with one line naming both files. A FIFO must not block the start.
TEST(ScreenScene, TextsFallBackToASystemFontWhenTheGameHasNone) {
    struct Case {
        const char* name;
        const char* reason;
        void (*prepare)(const GameFolder&);
    } cases[] = {
        {"missing", "cannot be opened", [](const GameFolder& game) { std::filesystem::remove(game.path() + "/fonts"); }},
        {"fifo", "cannot be opened",
         [](const GameFolder& game) {
             std::filesystem::remove(game.path() + "/fonts");
             std::filesystem::create_directory(game.path() + "/fonts");
             ASSERT_EQ(mkfifo((game.path() + "/fonts/arial.ttf").c_str(), 0600), 0);
         }},
        {"not a font", "cannot be loaded",
         [](const GameFolder& game) {
             std::filesystem::remove(game.path() + "/fonts");
             game.write("fonts/arial.ttf", "this is not a font");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        c.prepare(game);
        std::string window = uniqueWindowName("orvfont");
        game.settings("windowname = \"" + window + "\"");
        game.scene(R"LUA(
function init()
  local label = gameObject.new()
  label:setPos(-100, 40, 0)
  label:addComponent("text", "Hi")
  gameObject.new():addComponent("lua", "driver.lua")
end
)LUA");
        game.component("driver.lua", screenshotLua() + R"LUA(
frame = 0
function update()
  frame = frame + 1
  if frame == 3 then screenshot("text") end
  if frame == 4 then util.exitGame() end
end
)LUA");
        auto running = game.start(30);
        Screenshot shot = takeRequestedShot(game.path(), "text", window);
        EngineRun run = running.get();
        ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::string line = std::string("Font file fonts/arial.ttf ") + c.reason + ": texts use the system font /";
        size_t at = run.out.find(line);
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(line, at + 1), std::string::npos) << "one line only\n" << run.out;
        EXPECT_FALSE(run.hasLine("Error loading font file")) << run.out;
        // "Hi" at (100, 40) in white.
        EXPECT_GT(shot.count(95, 35, 200, 110, white), 30);
    }
}

// "util.textSize" gives one answer wherever it is asked: in the scene's "start" and "init" (before
// the first frame is drawn) as in a component's "start" and "update". A title centred in "init"
// with the documented formula is therefore centred on the screen. Without the game's font the
// system font stands in from the same moment, and its console line stays where it always was:
// after the scene's "init".
TEST(ScreenScene, TextSizeIsTheSameInTheScenesInitAsLaterAndCentresATitle) {
    struct Case {
        const char* name;
        bool removeFont;
    } cases[] = {{"game font", false}, {"system font", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        if (c.removeFont) std::filesystem::remove(game.path() + "/fonts");
        std::string window = uniqueWindowName("orvtitle");
        game.settings("windowname = \"" + window + "\"");
        game.scene(R"LUA(
function measure(where) print("[measure] " .. where .. ": " .. table.concat({util.textSize("Hello")}, " ")) end
function start() measure("scene start") end
function init()
  measure("scene init")
  local w, h = util.screenSize()
  local tw, th, left, top = util.textSize("Hello")
  local title = gameObject.new()
  title:setPos(-(w / 2 - left - tw / 2), h / 2 - top - th / 2, 0)
  title:addComponent("text", "Hello")
  gameObject.new():addComponent("lua", "driver.lua")
  print("[scene] init done")
end
)LUA");
        game.component("driver.lua", screenshotLua() + R"LUA(
function measure(where) print("[measure] " .. where .. ": " .. table.concat({util.textSize("Hello")}, " ")) end
frame = 0
function start() measure("component start") end
function update()
  frame = frame + 1
  if frame == 1 then measure("component update") end
  if frame == 3 then screenshot("title") end
  if frame == 4 then util.exitGame() end
end
)LUA");
        auto running = game.start(30);
        Screenshot shot = takeRequestedShot(game.path(), "title", window);
        EngineRun run = running.get();
        ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

        // The same four numbers in all four places, and they are a real measure.
        std::vector<std::string> answers;
        for (const std::string& line : linesOf(run.out))
            if (line.rfind("[measure] ", 0) == 0) answers.push_back(line.substr(line.find(": ") + 2));
        ASSERT_EQ(answers.size(), 4u) << run.out;
        for (const std::string& answer : answers) EXPECT_EQ(answer, answers[0]) << run.out;
        float width = 0, height = 0;
        ASSERT_EQ(std::sscanf(answers[0].c_str(), "%f %f", &width, &height), 2) << answers[0];
        EXPECT_GT(width, 60.0f) << answers[0];
        EXPECT_GT(height, 20.0f) << answers[0];

        // The console lines of the start-up keep their order: the font's line follows "init".
        const size_t initDone = run.out.find("[scene] init done");
        const size_t fontLine = run.out.find("Font file fonts/arial.ttf cannot be opened: texts use the system font ");
        ASSERT_NE(initDone, std::string::npos) << run.out;
        if (c.removeFont) {
            ASSERT_NE(fontLine, std::string::npos) << run.out;
            EXPECT_GT(fontLine, initDone) << run.out;
        } else {
            EXPECT_EQ(fontLine, std::string::npos) << run.out;
        }

        // The white glyphs of "Hello" are centred on the 320 x 240 window.
        int x0 = 320, y0 = 240, x1 = -1, y1 = -1;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (white(shot.at(x, y))) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << "no text on the screen";
        EXPECT_NEAR((x0 + x1) / 2.0, 160.0, 3.0) << x0 << " ... " << x1;
        EXPECT_NEAR((y0 + y1) / 2.0, 120.0, 3.0) << y0 << " ... " << y1;
        if (HasFailure()) {
            std::string picture = "/tmp/" + window + ".png";
            shot.save(picture);
            ADD_FAILURE() << "the window's picture: " << picture;
        }
    }
}

// Script texts saved as UTF-8 show the characters they spell; the same text in Latin-1 (bytes
// that are not UTF-8, an overlong form among them) shows as before: both give the same bounds
// and the same pixels. Greek and Cyrillic letters come from the font; characters the font lacks
// draw as its missing-glyph box, one box like the other.
TEST(ScreenScene, Utf8AndLatin1TextsDrawTheSame) {
    GameFolder game;
    std::string window = uniqueWindowName("orvutf8");
    game.settings("windowname = \"" + window + "\"");
    // Four texts per row, 80 pixels apart, rows 50 pixels apart, all at setText's size 24.
    const std::string rows = R"LUA(
rows = {
  {"Pi\u{E8}ces", nil, "Pi\xE8ces"},                     -- UTF-8, then Latin-1
  {"\u{C0}\u{A9}", nil, "\xC0\xA9"},                     -- "À©" in UTF-8; the Latin-1 bytes are an overlong form
  {"\u{4E00}", "\u{AC00}", "\u{416}", "\u{3A9}"},        -- two characters the font lacks, "Ж", "Ω"
  {"\u{3A9}\u{3BC}\u{3AD}\u{3B3}\u{3B1}", nil, "\u{416}\u{443}\u{43A}"}, -- "Ωμέγα", "Жук"
}
)LUA";
    game.scene(rows + R"LUA(
function init()
  for r, row in ipairs(rows) do
    for c = 1, 4 do
      local text = row[c]
      if text then
        local o = gameObject.new()
        o:setPos(-(10 + 80 * (c - 1)), 10 + 50 * (r - 1), 0)
        o:setText(text)
      end
    end
  end
  gameObject.new():addComponent("lua", "driver.lua")
end
)LUA");
    // The bounds are measured once the scene runs, in the font the texts are drawn in.
    game.component("driver.lua", rows + kShow + screenshotLua() + R"LUA(
frame = 0
function update()
  frame = frame + 1
  if frame == 1 then
    for r, row in ipairs(rows) do
      for c = 1, 4 do
        if row[c] then show("bounds " .. r .. " " .. c, util.textSize(row[c], 24)) end
      end
    end
  end
  if frame == 3 then screenshot("texts") end
  if frame == 4 then util.exitGame() end
end
)LUA");
    auto running = game.start(30);
    Screenshot shot = takeRequestedShot(game.path(), "texts", window);
    EngineRun run = running.get();
    ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_EQ(shot.width, 320u);

    auto boundsLine = [&](int row, int column) {
        std::string start = "bounds " + std::to_string(row) + " " + std::to_string(column) + ": ";
        for (const std::string& line : linesOf(run.out))
            if (line.rfind(start, 0) == 0) return line.substr(start.size());
        return std::string("(missing)");
    };
    // Pixels that differ between two cells of a row (rows and columns from 1; a cell is 80 x 50
    // pixels, its text placed 10 pixels in from its top-left corner).
    auto cellsDiffer = [&](int row, int columnA, int columnB) {
        int differing = 0;
        for (int y = 50 * (row - 1); y < 50 * row; ++y)
            for (int x = 0; x < 80; ++x)
                if (shot.at(x + 80 * (columnA - 1), y) != shot.at(x + 80 * (columnB - 1), y)) ++differing;
        return differing;
    };
    auto inked = [&](int row, int column) {
        return shot.count(80 * (column - 1), 50 * (row - 1), 80 * column, 50 * row, white);
    };

    // The same text in UTF-8 and in Latin-1: the same bounds, the same pixels.
    for (int row : {1, 2}) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(boundsLine(row, 1), boundsLine(row, 3));
        EXPECT_GT(inked(row, 1), 30);
        // "Pièces" is wider than one cell: its pixels run on into the second column.
        int differing = 0;
        for (int y = 50 * (row - 1); y < 50 * row; ++y)
            for (int x = 0; x < 160; ++x)
                if (shot.at(x, y) != shot.at(x + 160, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    // Two characters the font lacks: the same box, with ink. Letters it has are not that box.
    EXPECT_EQ(boundsLine(3, 1), boundsLine(3, 2));
    EXPECT_EQ(cellsDiffer(3, 1, 2), 0);
    EXPECT_GT(inked(3, 1), 10);
    EXPECT_GT(cellsDiffer(3, 1, 3), 20) << "\"Ж\" drew as the missing-glyph box";
    EXPECT_GT(cellsDiffer(3, 1, 4), 20) << "\"Ω\" drew as the missing-glyph box";
    EXPECT_NE(boundsLine(3, 3), boundsLine(3, 4));
    // Whole Greek and Cyrillic words show.
    EXPECT_GT(inked(4, 1), 30);
    EXPECT_GT(inked(4, 3), 30);

    if (HasFailure()) {
        std::string picture = "/tmp/" + window + ".png";
        shot.save(picture);
        ADD_FAILURE() << "the window's picture: " << picture << "\n" << run.out;
    }
}

// "util.textSize" measures what a text shows, as a script uses it to lay out its screens: each
// text is placed so that its measured bounds start at a chosen point, and the drawn letters (fill
// and outline) then cover the measured box. Accented Latin-1 bytes are measured as they are drawn;
// the size argument measures "setText"'s smaller texts.
TEST(ScreenScene, TextSizeMeasuresTheDrawnText) {
    GameFolder game;
    std::string window = uniqueWindowName("orvtextsize");
    game.settings("windowname = \"" + window + "\"");
    game.scene(R"(function init() gameObject.new():addComponent("lua", "driver.lua") end)");
    // Row i's bounds start at (20, top[i]); the measured boxes are printed for the test.
    game.component("driver.lua", screenshotLua() + R"LUA(
local rows = {
  {text = "Tiny", top = 10, size = nil},
  {text = "\197ngstr\246m", top = 85, size = nil},
  {text = "caf\233 \201t\233 \255", top = 170, size = 24},
}
function start()
  for i, row in ipairs(rows) do
    local w, h, left, top
    if row.size then w, h, left, top = util.textSize(row.text, row.size) else w, h, left, top = util.textSize(row.text) end
    local o = gameObject.new()
    o:setPos(-(20 - left), row.top - top, 0)
    if row.size then o:setText(row.text) else o:addComponent("text", row.text) end
    print(string.format("row %d: %d %d %d %d", i, 20, row.top, math.floor(20 + w + 0.5), math.floor(row.top + h + 0.5)))
  end
end
frame = 0
function update()
  frame = frame + 1
  if frame == 3 then screenshot("sizes") end
  if frame == 4 then util.exitGame() end
end
)LUA");
    auto running = game.start(30);
    Screenshot shot = takeRequestedShot(game.path(), "sizes", window);
    EngineRun run = running.get();
    ASSERT_FALSE(shot.empty()) << shot.error << "\n" << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The rows' bands do not touch: each band is searched for the box of the pixels drawn in it.
    const int bands[][2] = {{0, 75}, {75, 160}, {160, 240}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        int left = 0, top = 0, right = 0, bottom = 0;
        const std::string prefix = "row " + std::to_string(i + 1) + ": ";
        size_t at = run.out.find(prefix);
        ASSERT_NE(at, std::string::npos) << run.out;
        ASSERT_EQ(std::sscanf(run.out.c_str() + at + prefix.size(), "%d %d %d %d", &left, &top, &right, &bottom), 4);
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = bands[i][0]; y < bands[i][1]; ++y)
            for (int x = 0; x < static_cast<int>(shot.width); ++x) {
                sf::Color c = shot.at(x, y);
                if (c.r + c.g + c.b < 60) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
        ASSERT_GE(x1, 0) << "nothing drawn";
        // Within the smoothing of the edges.
        EXPECT_NEAR(x0, left, 2);
        EXPECT_NEAR(x1, right, 2);
        EXPECT_NEAR(y0, top, 2);
        EXPECT_NEAR(y1, bottom, 2);
    }
    if (HasFailure()) {
        std::string picture = "/tmp/" + window + ".png";
        shot.save(picture);
        ADD_FAILURE() << "the window's picture: " << picture;
    }
}
