// The game's building seen from fixed viewpoints, compared with stored pictures: rendering
// changes made for speed must not change what the player sees.
//
// The scene is a frozen copy of the game's level (tests/fixtures/reference_scene), so work on the
// game itself does not move these pictures. Everything that would make a picture depend on the
// machine's speed is held still: the player is placed by a driver script instead of its controls,
// the mannequins keep their first pose (their component is removed once they have set up), and
// the fluorescent arrows keep their first glow (their light component is removed).
//
// The stored pictures are made by the current renderer, on purpose only:
//   ORV_UPDATE_REFERENCE_IMAGES=1 scripts/with-display.sh build/tests/reference_images_test
// rewrites tests/reference_images/*.png. A failing comparison leaves the picture taken and a
// difference picture in the temporary folder named in the failure message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "Screenshot.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 384, kHeight = 216;
// A pixel matches when no channel differs by more than this.
constexpr int kTolerance = 8;
// Pixels allowed past the tolerance (edges where two surfaces meet may flip): 0.1 % of the picture.
constexpr int kAllowedOutliers = kWidth * kHeight / 1000;

// Viewpoints along the autopilot's route: name, player position x and z, head yaw and pitch in
// degrees (yaw 0 looks north along +z, positive yaw turns towards +x; positive pitch looks down).
struct Viewpoint {
    const char* name;
    float x, z, yaw, pitch;
};
const Viewpoint kViewpoints[] = {
    {"corridor", 0, 4, 0, 0},
    {"watching", 0, 4, 32, 0},     // the east mannequin in the flashlight
    {"looking-away", 0, 4, 212, 0},
    {"floor-arrows", 0, 7, 0, 35},
    {"west-room", 0, 16, -60, 0},
    {"exit", 0, 25, 0, 0},
};

std::string referenceDir() { return sourceDir() + "/tests/reference_images/"; }

// Runs after the frozen scene's own "init": records the objects it makes, so the arrows can be
// found, and adds the driver.
const char* kSceneHook = R"LUA(

-- Added by the reference-image test.
local frozenInit = init
function init()
  local made = {}
  local new = gameObject.new
  gameObject.new = function() local o = new(); made[#made + 1] = o; return o end
  frozenInit()
  gameObject.new = new
  for _, o in ipairs(made) do
    if o:getName() == "Mark" then o:removeComponent("fluorlight") end
  end
  local driver = gameObject.new()
  driver:setName("ReferenceDriver")
  driver:addComponent("lua", "viewpoints.lua")
end
)LUA";

std::string driverLua() {
    std::ostringstream s;
    s << screenshotLua() << "local views = {\n";
    for (const Viewpoint& v : kViewpoints)
        s << "  {name = \"" << v.name << "\", x = " << v.x << ", z = " << v.z << ", yaw = " << v.yaw
          << ", pitch = " << v.pitch << "},\n";
    s << "}\n";
    s << R"LUA(
local player, head, flashlight, target
local mannequins = {}
local current = 0
local framesHere = 0
local stillFrames = 0
local last = nil

local function place(view)
  player:setPos(view.x, 0.9, view.z)
  head:setRotation(0, 1, 0, view.yaw)
  head:rotate(1, 0, 0, view.pitch)
  framesHere = 0
  stillFrames = 0
  last = nil
end

function start()
  player = gameObject.find("Player")
  head = gameObject.find("Head")
  flashlight = gameObject.find("Flashlight")
  target = gameObject.find("FlashlightTarget")
  -- The player is placed by this script, not by its controls or its body.
  player:removeComponent("lua")
  player:removeComponent("capsulecollider")
  -- The mannequins have set up (their start ran before this one): keep them in their first pose.
  for _, name in ipairs({"Mannequin East", "Mannequin West"}) do
    local m = gameObject.find(name)
    m:removeComponent("mannequin")
    mannequins[#mannequins + 1] = m
  end
  current = 1
  place(views[current])
end

-- What must have come to rest before a picture is taken: the flashlight follows the camera ray's
-- target, and the mannequins settle on the floor.
local function state()
  local s = {}
  local function add(...) for _, v in ipairs({...}) do s[#s + 1] = v end end
  add(flashlight:forward())
  add(target:getWorldPos())
  for _, m in ipairs(mannequins) do add(m:getWorldPos()); add(m:forward()) end
  return s
end

local function same(a, b)
  if not a or not b then return false end
  for i = 1, #a do if math.abs(a[i] - b[i]) > 1e-5 then return false end end
  return true
end

function update()
  if current == 0 or current > #views then return end
  framesHere = framesHere + 1
  local now = state()
  if same(now, last) then stillFrames = stillFrames + 1 else stillFrames = 0 end
  last = now
  if framesHere < 10 or stillFrames < 4 then return end
  screenshot(views[current].name)
  current = current + 1
  if current > #views then
    print("[reference] all pictures taken")
    util.exitGame()
  else
    place(views[current])
  end
end
)LUA";
    return s.str();
}

void copyFixture(const GameFolder& game) {
    fs::path from = fs::path(sourceDir()) / "tests" / "fixtures" / "reference_scene" / "lua";
    fs::copy(from, fs::path(game.path()) / "lua", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream in(from / "scene.lua");
    std::stringstream scene;
    scene << in.rdbuf();
    game.scene(scene.str() + kSceneHook);
    game.component("viewpoints.lua", driverLua());
}

sf::Image toImage(const Screenshot& shot) {
    sf::Image image;
    image.create(shot.width, shot.height);
    for (unsigned y = 0; y < shot.height; ++y)
        for (unsigned x = 0; x < shot.width; ++x) image.setPixel(x, y, shot.at(static_cast<int>(x), static_cast<int>(y)));
    return image;
}

struct Comparison {
    int outliers = 0;
    int largest = 0;
    sf::Image difference;  // |reference - picture| x 8, for a look
};

Comparison compare(const sf::Image& reference, const Screenshot& shot) {
    Comparison c;
    c.difference.create(shot.width, shot.height, sf::Color::Black);
    for (unsigned y = 0; y < shot.height; ++y) {
        for (unsigned x = 0; x < shot.width; ++x) {
            sf::Color a = reference.getPixel(x, y), b = shot.at(static_cast<int>(x), static_cast<int>(y));
            int dr = std::abs(a.r - b.r), dg = std::abs(a.g - b.g), db = std::abs(a.b - b.b);
            int d = std::max({dr, dg, db});
            c.largest = std::max(c.largest, d);
            if (d > kTolerance) ++c.outliers;
            auto scale = [](int v) { return static_cast<sf::Uint8>(std::min(255, v * 8)); };
            c.difference.setPixel(x, y, sf::Color(scale(dr), scale(dg), scale(db)));
        }
    }
    return c;
}

}  // namespace

TEST(ReferenceImages, GameViewpointsMatchTheStoredPictures) {
    const bool update = std::getenv("ORV_UPDATE_REFERENCE_IMAGES") != nullptr;
    GameFolder game;
    const std::string window = "orvref" + std::to_string(getpid());
    game.settings("width = " + std::to_string(kWidth) + "\nheight = " + std::to_string(kHeight) +
                  "\nwindowname = \"" + window + "\"");
    copyFixture(game);

    auto running = game.start(180);
    std::vector<std::string> failures;
    for (const Viewpoint& view : kViewpoints) {
        Screenshot shot = takeRequestedShot(game.path(), view.name, window, 90.0);
        ASSERT_FALSE(shot.empty()) << view.name << ": " << shot.error;
        ASSERT_EQ(shot.width, static_cast<unsigned>(kWidth));
        ASSERT_EQ(shot.height, static_cast<unsigned>(kHeight));
        const std::string file = referenceDir() + view.name + ".png";
        if (update) {
            fs::create_directories(referenceDir());
            ASSERT_TRUE(toImage(shot).saveToFile(file)) << file;
            continue;
        }
        sf::Image reference;
        ASSERT_TRUE(reference.loadFromFile(file)) << "no stored picture " << file
                                                  << " (make it with ORV_UPDATE_REFERENCE_IMAGES=1)";
        ASSERT_EQ(reference.getSize(), sf::Vector2u(kWidth, kHeight)) << file;
        Comparison c = compare(reference, shot);
        if (c.outliers > kAllowedOutliers) {
            char keep[] = "/tmp/orv-reference-XXXXXX";
            std::string dir = mkdtemp(keep) != nullptr ? keep : "/tmp";
            shot.save(dir + "/" + view.name + ".png");
            c.difference.saveToFile(dir + "/" + view.name + "-difference.png");
            failures.push_back(std::string(view.name) + ": " + std::to_string(c.outliers) + " pixels differ by more than " +
                               std::to_string(kTolerance) + " (largest " + std::to_string(c.largest) + "); see " + dir);
        }
        RecordProperty(std::string(view.name) + "_largest_difference", c.largest);
    }
    EngineRun run = running.get();
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.hasLine("[reference] all pictures taken")) << run.out;
    for (const std::string& f : failures) ADD_FAILURE() << f;
}
