// The render scale: the 3D scene drawn into a smaller off-screen picture that is brought to the
// window's size (by the sharp filter or a bilinear stretch), the screen texts drawn afterwards at
// the window's resolution; the settings that choose the scale and the filter; and the dynamic
// resolution that keeps the median frame time under a target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "Screenshot.h"
#include "Settings.h"
#include "core/RenderScale.h"
#include "render_support.h"

using namespace orv;
using namespace orv::test;

namespace {

// ---- The dynamic resolution, fed frame durations as the frame loop feeds it ----

// Plays `seconds` of frames whose duration (ms) the load gives for the scale in use, and records
// when (seconds of frames) each change happened.
struct Played {
    std::vector<double> changes;  // times of the changes
    std::vector<float> scales;    // the scale after each change
    std::vector<float> frameMs;   // every frame's duration
};
Played play(DynamicResolution& d, double seconds, const std::function<float(float scale, int frame)>& frameMs) {
    Played p;
    double clock = 0;
    for (int frame = 0; clock < seconds; ++frame) {
        const float ms = frameMs(d.scale(), frame);
        p.frameMs.push_back(ms);
        clock += ms / 1000.0;
        if (d.addFrame(ms / 1000.f)) {
            p.changes.push_back(clock);
            p.scales.push_back(d.scale());
        }
    }
    return p;
}

// No two changes less than a second of frames apart.
void expectAtMostOneChangePerSecond(const Played& p) {
    for (std::size_t i = 1; i < p.changes.size(); ++i)
        EXPECT_GE(p.changes[i] - p.changes[i - 1], DynamicResolution::kDecisionSeconds - 1e-6) << "change " << i;
}

TEST(DynamicResolution, SlowFramesLowerTheScaleOncePerSecondDownToTheFloor) {
    // A software rasteriser: the frame costs 100 ms at full scale, in proportion to the pixels.
    DynamicResolution d(1.f, 0.5f, 33.f);
    Played p = play(d, 20, [](float s, int) { return 100.f * s * s; });
    ASSERT_FALSE(p.changes.empty());
    expectAtMostOneChangePerSecond(p);
    EXPECT_LT(p.scales.front(), 1.f);
    // 100 ms x s^2 under 33 ms needs s <= 0.57: it settles on the grid below that, and stays.
    EXPECT_NEAR(d.scale(), 0.55f, 1e-4);
    EXPECT_LE(p.changes.back(), 5.0) << "settled within a few seconds";
    EXPECT_LT(d.lastMedianMs(), 33.f);

    // Far too slow at any scale: straight to the floor, never below it.
    DynamicResolution floor(1.f, 0.5f, 33.f);
    play(floor, 10, [](float, int) { return 200.f; });
    EXPECT_FLOAT_EQ(floor.scale(), 0.5f);
}

TEST(DynamicResolution, OneSlowFrameChangesNothing) {
    // Fast frames, one of them a 900 ms stall (a texture loading) every 2 seconds.
    DynamicResolution d(1.f, 0.5f, 33.f);
    Played p = play(d, 30, [](float, int frame) { return frame % 200 == 100 ? 900.f : 10.f; });
    EXPECT_TRUE(p.changes.empty()) << p.scales.front();
    EXPECT_FLOAT_EQ(d.scale(), 1.f);
}

TEST(DynamicResolution, ComesBackUpStepByStepWhenTheLoadGoes) {
    DynamicResolution d(1.f, 0.5f, 33.f);
    play(d, 5, [](float, int) { return 120.f; });
    ASSERT_FLOAT_EQ(d.scale(), 0.5f);
    // The heavy view is left: 10 ms at any scale. Up one grid step a second, back to the ceiling.
    Played p = play(d, 60, [](float, int) { return 10.f; });
    ASSERT_EQ(p.scales.size(), 10u);
    expectAtMostOneChangePerSecond(p);
    for (std::size_t i = 0; i < p.scales.size(); ++i)
        EXPECT_NEAR(p.scales[i], 0.55f + 0.05f * static_cast<float>(i), 1e-4) << i;
    EXPECT_FLOAT_EQ(d.scale(), 1.f);
}

TEST(DynamicResolution, SettlesWithoutFlickerWhereTheTargetFallsBetweenTwoSteps) {
    // Loads where one grid step is over the target and the next one below it.
    struct Case {
        const char* name;
        std::function<float(float, int)> load;
    };
    const Case cases[] = {
        {"pixels only", [](float s, int) { return 44.f * s * s; }},        // 0.8: 28.2 ms, 0.85: 31.8 ms
        {"fixed part", [](float s, int) { return 12.f + 30.f * s * s; }},  // 0.8: 31.2 ms, 0.85: 33.7 ms
        {"noisy", [](float s, int f) { return 44.f * s * s * (f % 3 == 0 ? 1.1f : 0.95f); }},
        // Frames held to whole display refreshes (vertical synchronisation at 60 Hz): 20 ms up to
        // 0.7, 40 ms above. Stepping up from 0.7 is always too slow; it must not keep trying.
        {"refresh steps", [](float s, int) { return s <= 0.701f ? 20.f : 40.f; }},
    };
    for (const Case& c : cases) {
        DynamicResolution d(1.f, 0.5f, 33.f);
        Played settling = play(d, 30, c.load);
        expectAtMostOneChangePerSecond(settling);
        Played settled = play(d, 90, c.load);
        expectAtMostOneChangePerSecond(settled);
        // At most a retry (up and down again) every half minute, and nearly every frame in time.
        EXPECT_LE(settled.changes.size(), 6u) << c.name;
        int late = 0;
        for (float ms : settled.frameMs) late += ms > 33.f ? 1 : 0;
        EXPECT_LT(late, static_cast<int>(settled.frameMs.size()) / 20) << c.name;
        EXPECT_GE(d.scale(), 0.7f) << c.name;
    }
}

// ---- The settings ----

struct SettingsCase {
    const char* renderScale;
    const char* minRenderScale;
    const char* targetFrameTime;
    float scale;     // the scale in use after configuring
    bool dynamic;    // whether the dynamic resolution is on
    float floor;     // its floor
    const char* line;  // what the console says ("" for nothing)
};

TEST(RenderScaleSettings, ReadWithDefaultsAndMessages) {
    const SettingsCase cases[] = {
        {"", "", "", 1.f, false, 0, ""},
        {"0.5", "", "", 0.5f, false, 0, ""},
        {"1.0", "", "", 1.f, false, 0, ""},
        {"0.1", "", "", 0.25f, false, 0, "Setting \"renderScale\" is outside 0.25 ... 1 (0.1), using 0.25\n"},
        {"2", "", "", 1.f, false, 0, "Setting \"renderScale\" is outside 0.25 ... 1 (2), using 1\n"},
        {"big", "", "", 1.f, false, 0, "Setting \"renderScale\" is not a number (big), using 1\n"},
        {"", "", "33", 1.f, true, 0.5f, ""},
        {"0.8", "0.6", "20", 0.8f, true, 0.6f, ""},
        {"0.4", "", "20", 0.4f, true, 0.4f, ""},
        {"0.7", "0.9", "20", 0.7f, true, 0.7f, "Setting \"minRenderScale\" is outside 0.25 ... 0.7 (0.9), using 0.7\n"},
        {"", "", "-5", 1.f, false, 0, "Setting \"targetFrameTime\" is not a positive time (-5), dynamic resolution off\n"},
        {"", "", "soon", 1.f, false, 0,
         "Setting \"targetFrameTime\" is not a number (soon), using none (dynamic resolution off)\n"},
        {"", "0.3", "", 1.f, false, 0, ""},  // a floor without a target changes nothing
    };
    for (const SettingsCase& c : cases) {
        setSetting("renderScale", c.renderScale);
        setSetting("minRenderScale", c.minRenderScale);
        setSetting("targetFrameTime", c.targetFrameTime);
        testing::internal::CaptureStdout();
        configureRenderScale();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string name = std::string(c.renderScale) + "/" + c.minRenderScale + "/" + c.targetFrameTime;
        EXPECT_EQ(out, c.line) << name;
        EXPECT_FLOAT_EQ(renderScale(), c.scale) << name;
        ASSERT_EQ(dynamicResolution() != nullptr, c.dynamic) << name;
        if (c.dynamic) {
            EXPECT_FLOAT_EQ(dynamicResolution()->maxScale(), c.scale) << name;
            EXPECT_FLOAT_EQ(dynamicResolution()->minScale(), c.floor) << name;
        }
    }
}

// The driver question, the start of the dynamic resolution and the window's multisampling: the
// driver is asked only when the scene is drawn scaled; on a software rasteriser the dynamic
// resolution starts at its floor and the window goes without multisampling.
int driverQuestions = 0;
bool answerSoftware() { return ++driverQuestions, true; }
bool answerHardware() { return ++driverQuestions, false; }

TEST(RenderScaleSettings, SoftwareRasteriserStartsAtTheFloorWithoutWindowMultisampling) {
    struct Case {
        const char* renderScale;
        const char* targetFrameTime;
        bool software;
        bool asked;            // whether the driver was asked
        float scale;           // the scale of the first frame
        unsigned antialiasing; // the window's, when 3 is wanted
    };
    const Case cases[] = {
        {"", "", true, false, 1.f, 3},       // nothing scaled: as without the settings
        {"", "", false, false, 1.f, 3},
        {"0.5", "", true, true, 0.5f, 0},    // a fixed scale below 1
        {"0.5", "", false, true, 0.5f, 3},
        {"", "33", true, true, 0.5f, 0},     // dynamic: from the floor on a software rasteriser
        {"", "33", false, true, 1.f, 3},     // ... from the top elsewhere
        {"", "-1", true, false, 1.f, 3},     // a refused target leaves the scene unscaled
    };
    for (const Case& c : cases) {
        setSetting("renderScale", c.renderScale);
        setSetting("minRenderScale", "");
        setSetting("targetFrameTime", c.targetFrameTime);
        driverQuestions = 0;
        testing::internal::CaptureStdout();
        configureRenderScale(c.software ? answerSoftware : answerHardware);
        testing::internal::GetCapturedStdout();
        const std::string name = std::string(c.renderScale) + "/" + c.targetFrameTime + (c.software ? "/software" : "/gpu");
        EXPECT_EQ(driverQuestions, c.asked ? 1 : 0) << name;
        EXPECT_FLOAT_EQ(renderScale(), c.scale) << name;
        EXPECT_EQ(windowAntialiasing(3), c.antialiasing) << name;
    }
    setSetting("renderScale", "");
    setSetting("targetFrameTime", "");
    configureRenderScale();
}

// ---- The engine, end to end ----

std::string uniqueWindowName(const char* base) { return std::string(base) + std::to_string(getpid()); }

bool bright(sf::Color c) { return c.r > 150 || c.g > 150 || c.b > 150; }

// A lit quad turned about the view axis on the right half of a 320 x 240 window, and a text on
// the black left half. Returns the window's picture at the given render scale, with more settings
// lines and the quad's diffuse texture ("white.png", or "stripes.png": one dark texel in four).
Screenshot sceneAt(const std::string& scale, std::string& console, const std::string& moreSettings = "",
                   const std::string& diffuse = "white.png") {
    GameFolder game;
    writeFile(game.path() + "/meshes/quad.obj", quadObj(1.6f));
    writePng(game.path() + "/textures/white.png", 4, 4, [](unsigned, unsigned) { return sf::Color::White; });
    writePng(game.path() + "/textures/stripes.png", 32, 32,
             [](unsigned x, unsigned) { return x % 4 == 0 ? sf::Color(20, 20, 20) : sf::Color::White; });
    writePng(game.path() + "/textures/black.png", 4, 4, [](unsigned, unsigned) { return sf::Color::Black; });
    writePng(game.path() + "/textures/flat.png", 4, 4, [](unsigned, unsigned) { return sf::Color(128, 128, 255); });
    const std::string window = uniqueWindowName(("orvscale" + scale + "-").c_str());
    game.settings("windowname = \"" + window + "\"\nmeshDir = \"" + game.path() + "/meshes/\"\ntexDir = \"" +
                  game.path() + "/textures/\"\nrenderScale = " + scale + "\n" + moreSettings);
    game.scene(R"LUA(
function init()
  local cam = gameObject.new()
  cam:addComponent("camera")
  local lamp = gameObject.new()
  lamp:addComponent("light", 1, 1, 1, 20)
  local quad = gameObject.new()
  quad:setPos(-1.6, 0, 4)
  quad:setRotation(0, 0, 1, 33)
  quad:addComponent("mesh", "quad.obj", ")LUA" + diffuse + R"LUA(", "black.png", "flat.png")
  local label = gameObject.new()
  label:setPos(-12, 60, 0)
  label:addComponent("text", "Sharp")
  local driver = gameObject.new()
  driver:addComponent("lua", "driver.lua")
end
)LUA");
    game.component("driver.lua", screenshotLua() + R"LUA(
frame = 0
function update()
  frame = frame + 1
  if frame == 1 then print(string.format("[scale] %.2f", util.renderScale())) end
  if frame == 5 then screenshot("scene") end
  if frame == 6 then util.exitGame() end
end
)LUA");
    auto running = game.start(30);
    Screenshot shot = takeRequestedShot(game.path(), "scene", window);
    EngineRun run = running.get();
    console = run.out + run.err;
    EXPECT_EQ(run.exitCode, 0) << console;
    return shot;
}

TEST(RenderScale, TextsStaySharpWhileTheSceneIsDrawnSmaller) {
    std::string fullConsole, halfConsole;
    Screenshot full = sceneAt("1", fullConsole);
    Screenshot half = sceneAt("0.5", halfConsole);
    ASSERT_FALSE(full.empty()) << full.error << "\n" << fullConsole;
    ASSERT_FALSE(half.empty()) << half.error << "\n" << halfConsole;
    ASSERT_EQ(full.width, 320u);
    ASSERT_EQ(half.width, 320u);
    EXPECT_NE(fullConsole.find("[scale] 1.00"), std::string::npos) << fullConsole;
    EXPECT_NE(halfConsole.find("[scale] 0.50"), std::string::npos) << halfConsole;

    // The text, over black, on the left: the same pixels at both scales.
    const int textX0 = 0, textY0 = 40, textX1 = 150, textY1 = 140;
    EXPECT_GT(full.count(textX0, textY0, textX1, textY1, bright), 100) << "the text is there";
    int textDiffers = 0;
    for (int y = textY0; y < textY1; ++y)
        for (int x = textX0; x < textX1; ++x) textDiffers += full.at(x, y) == half.at(x, y) ? 0 : 1;
    EXPECT_EQ(textDiffers, 0);

    // The turned quad on the right: drawn at both scales, its slanted edges stair-stepped at half
    // the resolution and stretched, so they differ.
    EXPECT_GT(full.count(170, 0, 320, 240, bright), 2000);
    EXPECT_GT(half.count(170, 0, 320, 240, bright), 2000);
    int sceneDiffers = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 170; x < 320; ++x) sceneDiffers += full.at(x, y) == half.at(x, y) ? 0 : 1;
    EXPECT_GT(sceneDiffers, 100);

    if (HasFailure()) {
        full.save("/tmp/orv-scale-full.png");
        half.save("/tmp/orv-scale-half.png");
        ADD_FAILURE() << "pictures: /tmp/orv-scale-full.png, /tmp/orv-scale-half.png";
    }
}

// Sum of the luminance steps between neighbouring pixels in [x0, x1) x [y0, y1): how much
// contrast the picture keeps there.
double detail(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    auto luma = [&](int x, int y) {
        const sf::Color c = shot.at(x, y);
        return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    };
    double sum = 0;
    for (int y = y0; y < y1 - 1; ++y)
        for (int x = x0; x < x1 - 1; ++x)
            sum += std::abs(luma(x + 1, y) - luma(x, y)) + std::abs(luma(x, y + 1) - luma(x, y));
    return sum;
}

// Sum of the luminance differences between two pictures in [x0, x1) x [y0, y1).
double difference(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
    auto luma = [](sf::Color c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += std::abs(luma(a.at(x, y)) - luma(b.at(x, y)));
    return sum;
}

// Pixels of two pictures whose channels differ by more than `tolerance`.
int differingPixels(const Screenshot& a, const Screenshot& b, int tolerance = 0) {
    int n = 0;
    for (int y = 0; y < static_cast<int>(a.height); ++y)
        for (int x = 0; x < static_cast<int>(a.width); ++x) {
            const sf::Color p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance;
        }
    return n;
}

// The picture the bilinear stretch gave before the sharp filter existed, of the striped quad at
// 0.5: rewritten (by the current renderer, on purpose only) with ORV_UPDATE_REFERENCE_IMAGES=1.
const char* kBilinearPicture = "/tests/fixtures/upscale/stripes-0.5-bilinear.png";

TEST(RenderScale, TheSharpFilterComesCloserToTheFullScalePictureAndBilinearGivesTheOldPicture) {
    struct Case {
        const char* name;
        const char* setting;
        const char* line;  // the console's word about the setting ("" for none)
    };
    const Case cases[] = {
        {"default", "", ""},
        {"sharp", "upscaleFilter = \"sharp\"", ""},
        {"bilinear", "upscaleFilter = \"bilinear\"", ""},
        {"unknown", "upscaleFilter = \"lanczos\"",
         "Setting \"upscaleFilter\" is neither \"sharp\" nor \"bilinear\" (lanczos), using \"sharp\""},
    };
    std::map<std::string, Screenshot> shots;
    for (const Case& c : cases) {
        std::string console;
        Screenshot shot = sceneAt("0.5", console, c.setting, "stripes.png");
        ASSERT_FALSE(shot.empty()) << c.name << ": " << shot.error << "\n" << console;
        ASSERT_EQ(shot.width, 320u) << c.name;
        EXPECT_NE(console.find("[scale] 0.50"), std::string::npos) << c.name << "\n" << console;
        if (*c.line != 0) {
            const std::size_t at = console.find(c.line);
            EXPECT_NE(at, std::string::npos) << c.name << "\n" << console;
            EXPECT_EQ(console.find(c.line, at + 1), std::string::npos) << "said once\n" << console;
        } else {
            EXPECT_EQ(console.find("upscaleFilter"), std::string::npos) << c.name << "\n" << console;
        }
        shots[c.name] = shot;
    }
    const Screenshot &sharp = shots["sharp"], &bilinear = shots["bilinear"];

    // Without the setting, and with a name it does not know, the filter is the sharp one.
    EXPECT_EQ(differingPixels(shots["default"], sharp), 0);
    EXPECT_EQ(differingPixels(shots["unknown"], sharp), 0);

    // The stripes come closer to the full-scale picture through the sharp filter than through the
    // plain stretch (measured: about 6 % less luminance error), without losing contrast.
    std::string fullConsole;
    const Screenshot full = sceneAt("1", fullConsole, "", "stripes.png");
    ASSERT_EQ(full.width, sharp.width) << fullConsole;
    const double sharpError = difference(sharp, full, 170, 0, 320, 240),
                 bilinearError = difference(bilinear, full, 170, 0, 320, 240);
    EXPECT_GT(bilinearError, 0.0);
    EXPECT_LT(sharpError, 0.97 * bilinearError) << "sharp " << sharpError << ", bilinear " << bilinearError;
    const double sharpDetail = detail(sharp, 170, 0, 320, 240), bilinearDetail = detail(bilinear, 170, 0, 320, 240);
    EXPECT_GE(sharpDetail, bilinearDetail) << "sharp " << sharpDetail << ", bilinear " << bilinearDetail;

    // The text, over black on the left, is the same pixels whatever the filter.
    EXPECT_GT(sharp.count(0, 40, 150, 140, bright), 100) << "the text is there";
    int textDiffers = 0;
    for (int y = 40; y < 140; ++y)
        for (int x = 0; x < 150; ++x) textDiffers += sharp.at(x, y) == bilinear.at(x, y) ? 0 : 1;
    EXPECT_EQ(textDiffers, 0);

    // "bilinear" is the stretch as it always was.
    const std::string stored = sourceDir() + kBilinearPicture;
    if (std::getenv("ORV_UPDATE_REFERENCE_IMAGES") != nullptr) {
        ASSERT_TRUE(bilinear.save(stored));
    }
    sf::Image old;
    ASSERT_TRUE(old.loadFromFile(stored)) << stored;
    Screenshot before;
    before.width = old.getSize().x;
    before.height = old.getSize().y;
    for (unsigned y = 0; y < before.height; ++y)
        for (unsigned x = 0; x < before.width; ++x) before.pixels.push_back(old.getPixel(x, y));
    ASSERT_EQ(before.width, bilinear.width);
    ASSERT_EQ(before.height, bilinear.height);
    EXPECT_LE(differingPixels(bilinear, before, 2), 0);

    if (HasFailure()) {
        sharp.save("/tmp/orv-upscale-sharp.png");
        bilinear.save("/tmp/orv-upscale-bilinear.png");
        ADD_FAILURE() << "pictures: /tmp/orv-upscale-sharp.png, /tmp/orv-upscale-bilinear.png";
    }
}

TEST(RenderScale, OnASoftwareRasteriserTheDynamicResolutionStartsAtItsFloorAndRises) {
    // These machines draw with llvmpipe: the first frame is drawn at the floor already. A target
    // every machine meets (ten seconds a frame) then raises the scale a step at a time. (Lowering
    // is the controller's, driven by frame-time tables above.)
    GameFolder game;
    game.settings("targetFrameTime = 10000\nminRenderScale = 0.6");
    game.scene(R"LUA(
function init()
  local cam = gameObject.new()
  cam:addComponent("camera")
  local driver = gameObject.new()
  driver:addComponent("lua", "driver.lua")
end
)LUA");
    game.component("driver.lua", R"LUA(
local last
function update()
  local s = util.renderScale()
  if s ~= last then print(string.format("[scale] %.2f", s)) last = s end
  if s > 0.61 then util.exitGame() end
end
)LUA");
    EngineRun run = runScene(game, 60);
    expectLines(run, {"[scale] 0.60", "[scale] 0.65"});
    EXPECT_EQ(run.countLines("[scale] 1.00"), 0) << run.out;
}

}  // namespace
