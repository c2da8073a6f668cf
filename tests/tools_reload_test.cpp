// Live reload with --watch of what a running game uses besides its component scripts: shader
// files (and the files they include), textures, meshes with the colliders made from them, the
// scene script, and word about the settings. Each change is written beside the file and renamed
// into place, as editors save; the tests go on when the engine has said the reload happened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "Screenshot.h"
#include "audio_recording.h"
#include "render_support.h"

using namespace orv::test;

namespace {

// Replaces a file at once, as editors do.
void replace(const std::string& path, const std::string& content) {
    {
        std::ofstream out(path + ".saving", std::ios::binary);
        out << content;
    }
    std::filesystem::rename(path + ".saving", path);
}

void replacePng(const std::string& path, sf::Color (*pixel)(unsigned, unsigned)) {
    writePng(path + ".saving.png", 4, 4, pixel);
    std::filesystem::rename(path + ".saving.png", path);
}

const char* kVertexShader = R"(#version 330
in vec3 vertex;
in vec2 uv;
uniform mat4 mvpMatrix;
out vec2 fuv;
void main() { gl_Position = mvpMatrix * vec4(vertex, 1.0); fuv = uv; }
)";

// The fragment shader takes its colour from an included file, or from the diffuse texture.
const char* kIncludingFragmentShader = R"(#version 330
#include "colour.glsl"
out vec4 fragment;
void main() { fragment = colour(); }
)";
const char* kTexturedFragmentShader = R"(#version 330
uniform sampler2D diffuseTexture;
in vec2 fuv;
out vec4 fragment;
void main() { fragment = texture(diffuseTexture, fuv); }
)";
std::string colourFile(const char* rgb) { return std::string("vec4 colour() { return vec4(") + rgb + ", 1.0); }\n"; }

// A game whose one quad fills the window, drawn with the folder's own shaders and textures. The
// driver takes picture N once the test has written the file "shootN" (two frames later, so the
// frame shown is one drawn after whatever the test changed before), and ends after picture `last`.
struct PictureGame {
    GameFolder game;
    std::string window = "orvreload" + std::to_string(getpid());

    PictureGame(const char* fragmentShader, int last) {
        const std::string& dir = game.path();
        game.settings("windowname = \"" + window + "\"\nshaderDir = \"shaders/\"\nmeshDir = \"meshes/\"\ntexDir = \"textures/\"");
        writeFile(dir + "/shaders/litsn.vs", kVertexShader);
        writeFile(dir + "/shaders/litsn.fs", fragmentShader);
        writeFile(dir + "/shaders/colour.glsl", colourFile("1.0, 0.0, 0.0"));
        writeFile(dir + "/meshes/quad.obj", quadObj(8.0f));
        writePng(dir + "/textures/tex.png", 4, 4, [](unsigned, unsigned) { return sf::Color(255, 0, 0); });
        game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:addComponent("camera")
  local quad = gameObject.new(); quad:setPos(0, 0, 2)
  quad:addComponent("mesh", "quad.obj", "tex.png", "tex.png", "tex.png")
  gameObject.new():addComponent("lua", "driver.lua")
end
)LUA");
        game.component("driver.lua", screenshotLua() + R"LUA(
local next, seenAt, frame = 1, nil, 0
function update()
  frame = frame + 1
  if not seenAt then
    local f = io.open("shoot" .. next)
    if f then f:close(); seenAt = frame end
  elseif frame >= seenAt + 2 then
    screenshot(tostring(next))
    if next == )LUA" + std::to_string(last) + R"LUA( then util.exitGame() end
    next, seenAt = next + 1, nil
  end
end
)LUA");
    }

    Screenshot shoot(int n) {
        game.write("shoot" + std::to_string(n), "");
        return takeRequestedShot(game.path(), std::to_string(n), window, 30.0);
    }
};

bool red(sf::Color c) { return c.r > 200 && c.g < 50 && c.b < 50; }
bool green(sf::Color c) { return c.g > 200 && c.r < 50 && c.b < 50; }

}  // namespace

// A changed include file rebuilds the program that includes it and the picture changes; a change
// the driver refuses prints its log and keeps the old program, and so the old picture.
TEST(Reload, ShaderIncludeChangesThePictureAndAFailingShaderKeepsTheOldOne) {
    PictureGame p(kIncludingFragmentShader, 3);
    const std::string log = p.game.path() + "/run.out", glsl = p.game.path() + "/shaders/colour.glsl";
    auto running = std::async(std::launch::async, [&] { return runOrv(p.game.path(), "--watch", p.game.path() + "/run", 60); });

    Screenshot before = p.shoot(1);
    ASSERT_FALSE(before.empty()) << before.error << readText(log);
    EXPECT_TRUE(red(before.at(160, 120))) << describe(before.at(160, 120));

    replace(glsl, colourFile("0.0, 1.0, 0.0"));
    size_t at = waitForLine(log, "Reloaded shader: colour.glsl");
    ASSERT_NE(at, std::string::npos) << readText(log);
    Screenshot after = p.shoot(2);
    ASSERT_FALSE(after.empty()) << after.error;
    EXPECT_TRUE(green(after.at(160, 120))) << describe(after.at(160, 120));

    replace(glsl, "vec4 colour() { return vec4(0.0, 0.0, 1.0, 1.0) }\n");  // the ';' is missing
    at = waitForLine(log, "Could not reload shader program litsn.vs + litsn.fs, the old one stays:", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    Screenshot kept = p.shoot(3);
    ASSERT_FALSE(kept.empty()) << kept.error;
    EXPECT_TRUE(green(kept.at(160, 120))) << describe(kept.at(160, 120));

    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.countLines("Reloaded shader: colour.glsl"), 1) << run.out;
    // One line per reload: the build's own chatter is not repeated.
    EXPECT_EQ(run.countLines("Program linked ok."), 1) << run.out;
    // The refused change is told on standard error at the line of the included file.
    EXPECT_NE(run.err.find("Shader shaders/litsn.fs did not compile:\nshaders/colour.glsl:1:"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(included from shaders/litsn.fs:2)\n"), std::string::npos) << run.err;
}

// A changed texture replaces the old one where it is drawn; a file that no longer decodes keeps
// the old texture and says why.
TEST(Reload, TextureChangesThePictureAndABrokenFileKeepsTheOldOne) {
    PictureGame p(kTexturedFragmentShader, 3);
    const std::string log = p.game.path() + "/run.out", png = p.game.path() + "/textures/tex.png";
    auto running = std::async(std::launch::async, [&] { return runOrv(p.game.path(), "--watch", p.game.path() + "/run", 60); });

    Screenshot before = p.shoot(1);
    ASSERT_FALSE(before.empty()) << before.error << readText(log);
    EXPECT_TRUE(red(before.at(160, 120))) << describe(before.at(160, 120));

    replacePng(png, [](unsigned, unsigned) { return sf::Color(0, 255, 0); });
    size_t at = waitForLine(log, "Reloaded texture: tex.png");
    ASSERT_NE(at, std::string::npos) << readText(log);
    Screenshot after = p.shoot(2);
    ASSERT_FALSE(after.empty()) << after.error;
    EXPECT_TRUE(green(after.at(160, 120))) << describe(after.at(160, 120));

    replace(png, "this is not a picture");
    at = waitForLine(log, "Could not reload texture tex.png, the old one stays: PNG could not be loaded: textures/tex.png", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    Screenshot kept = p.shoot(3);
    ASSERT_FALSE(kept.empty()) << kept.error;
    EXPECT_TRUE(green(kept.at(160, 120))) << describe(kept.at(160, 120));

    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.countLines("Reloaded texture: tex.png"), 1) << run.out;
}

// A changed mesh rebuilds the colliders made from it: a ball dropped beside the small floor
// falls past it, and the same drop after the floor grew lands on it.
TEST(Reload, MeshChangeRebuildsItsCollider) {
    GameFolder game;
    game.settings("meshDir = \"meshes/\"");
    // A floor quad in the x-z plane, facing up, `size` wide.
    auto floor = [](float size) { return objText({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, size, 0.0f); };
    writeFile(game.path() + "/meshes/floor.obj", floor(2.0f));
    game.scene(R"LUA(
function init()
  local floor = gameObject.new(); floor:setName("Floor")
  floor:addComponent("meshcollider", "floor.obj")
  gameObject.new():addComponent("lua", "dropper.lua")
end
)LUA");
    // The ball tells the dropper (a script of its own state) through the file "landed". Drop N
    // starts once the file "dropN" exists and ends with "landed N" or "fell N".
    game.component("ball.lua", R"LUA(
function oncollisionenter(other)
  if other:getName() == "Floor" then local f = io.open("landed", "w"); f:write("1"); f:close() end
end
)LUA");
    game.component("dropper.lua", R"LUA(
local next, ball = 1, nil
function fixedupdate()
  if ball == nil then
    local f = io.open("drop" .. next)
    if not f then return end
    f:close()
    os.remove("landed")
    ball = gameObject.new(); ball:setName("Ball"); ball:setPos(3, 2, 0)
    ball:addComponent("spherecollider", 0.3, 1)
    ball:addComponent("lua", "ball.lua")
    return
  end
  local _, y = ball:getWorldPos()
  local touched = io.open("landed")
  if touched then touched:close() end
  if touched or y < -3 then
    print((touched and "landed " or "fell ") .. next)
    ball:delete(); ball = nil; next = next + 1
    if next == 3 then util.exitGame() end
  end
end
)LUA");
    const std::string log = game.path() + "/run.out";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", game.path() + "/run", 60); });
    game.write("drop1", "");
    size_t at = waitForLine(log, "fell 1");
    ASSERT_NE(at, std::string::npos) << readText(log);
    replace(game.path() + "/meshes/floor.obj", floor(10.0f));
    at = waitForLine(log, "Reloaded mesh: floor.obj", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    game.write("drop2", "");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("landed 2")) << run.out;
}

// A changed scene script rebuilds the scene: its objects go as by deleteAll, kept objects stay
// with their scripts' state, and the new "init" runs; a scene file that does not load leaves the
// scene alone. A changed settings file is only reported.
TEST(Reload, SceneChangeRebuildsTheSceneAndKeepsKeptObjects) {
    GameFolder game;
    auto scene = [](const std::string& version) {
        return R"LUA(
function init()
  print("init )LUA" + version + R"LUA(")
  if not gameObject.find("Keeper") then
    local k = gameObject.new(); k:setName("Keeper"); k:setKeepOnSoftDestroy(true)
    k:addComponent("lua", "keeper.lua")
  end
  local o = gameObject.new(); o:setName("Scene )LUA" + version + R"LUA(")
  o:addComponent("lua", "member.lua")
end
)LUA";
    };
    game.scene(scene("v1"));
    game.component("member.lua", R"LUA(
function start() print("member of " .. parent:getName() .. " started") end
function ondestroy() print("member of " .. parent:getName() .. " destroyed") end
)LUA");
    // Counts its steps in a local that a scene reload must not reset (the keeper is not
    // reloaded), and ends the game once the second scene stands.
    game.component("keeper.lua", R"LUA(
local steps = 0
function start() print("keeper started") end
function fixedupdate()
  steps = steps + 1
  if steps == 2 then print("keeper running") end
  if gameObject.find("Scene v2") and not reported then
    reported = true
    print("after reload: keeper steps kept " .. tostring(steps > 2) .. ", old scene gone " .. tostring(gameObject.find("Scene v1") == nil))
    util.exitGame()
  end
end
)LUA");
    const std::string log = game.path() + "/run.out";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", game.path() + "/run", 60); });
    size_t at = waitForLine(log, "keeper running");
    ASSERT_NE(at, std::string::npos) << readText(log);

    replace(game.path() + "/lua/settings.lua", readText(game.path() + "/lua/settings.lua") + "fov = 90\n");
    at = waitForLine(log, "Changed settings: lua/settings.lua takes effect at the next start", at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    replace(game.path() + "/lua/scene.lua", "function init( print('broken') end\n");
    at = waitForLine(log, "Error LUA_ERRSYNTAX loading lua file: lua/scene.lua", at);
    ASSERT_NE(at, std::string::npos) << readText(log);

    replace(game.path() + "/lua/scene.lua", scene("v2"));
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectLines(run, {"init v1", "member of Scene v1 started", "member of Scene v1 destroyed", "init v2",
                      "member of Scene v2 started", "Reloaded scene: scene.lua",
                      "after reload: keeper steps kept true, old scene gone true"});
    EXPECT_EQ(run.countLines("keeper started"), 1) << run.out;
    EXPECT_EQ(run.countLines("Reloaded scene: scene.lua"), 1) << run.out;
    EXPECT_EQ(run.countLines("broken"), 0) << run.out;
    // The scene script is reloaded as a scene, never as a component script of its loader object.
    EXPECT_EQ(run.out.find("Reloaded script:"), std::string::npos) << run.out;
}

// A changed sound file is loaded again and the source playing it goes on with the new sound: the
// recorded mix holds the old tone until the reload and the new one after it.
TEST(Reload, SoundChangeKeepsItsSourcePlaying) {
    GameFolder game;
    AudioScratch scratch;
    game.settings("sndDir = \"sounds/\"");
    const std::string sounds = game.path() + "/sounds/";
    std::filesystem::create_directories(sounds);
    auto tone = [&](const std::string& file, int hertz) {
        return std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + file + "' synth 30 sine " + std::to_string(hertz)).c_str());
    };
    ASSERT_EQ(tone(sounds + "tone.wav", 500), 0);
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:addComponent("camera")
  local speaker = gameObject.new(); speaker:setName("Speaker"); speaker:setPos(0, 0, 2)
  speaker:addComponent("sound", "tone.wav")
  speaker:addComponent("lua", "speaker.lua")
end
)LUA");
    game.component("speaker.lua", R"LUA(
local told = false
function update()
  if not told then told = true; parent:playSound(); print("playing " .. tostring(parent:isPlaying())) end
  local f = io.open("check")
  if f then f:close(); print("after reload playing " .. tostring(parent:isPlaying())); util.exitGame() end
end
)LUA");
    // The mix is written as it is played: its length is how much sound the game has played.
    auto recordedFor = [&](double seconds) {
        for (int i = 0; i < 600; ++i) {
            if (scratch.recording().seconds() >= seconds) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    const std::string log = game.path() + "/run.out";
    const std::string env = "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + shellQuoted(scratch.waveConfig());
    auto running =
        std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", game.path() + "/run", 60, env); });
    size_t at = waitForLine(log, "playing true");
    ASSERT_NE(at, std::string::npos) << readText(log);
    const double played = scratch.recording().seconds();
    ASSERT_TRUE(recordedFor(played + 0.5)) << "the mix is not written";
    ASSERT_EQ(tone(sounds + "new.wav", 900), 0);
    std::filesystem::rename(sounds + "new.wav", sounds + "tone.wav");
    at = waitForLine(log, "Reloaded sound: tone.wav", at);
    ASSERT_NE(at, std::string::npos) << readText(log);
    const double reloaded = scratch.recording().seconds();  // the reload is done by then
    ASSERT_TRUE(recordedFor(reloaded + 0.6)) << "the mix is not written";
    game.write("check", "");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("after reload playing true")) << run.out;

    // 500 Hz crosses zero 1000 times a second, 900 Hz 1800 times.
    auto pitch = [](double level, double crossings) -> std::string {
        if (level < 0.005) return "silence";
        if (crossings > 800 && crossings < 1250) return "500 Hz";
        if (crossings > 1550 && crossings < 2050) return "900 Hz";
        return "other";
    };
    const Recording mix = scratch.recording();
    const double t0 = mix.onset(0.005);
    ASSERT_GT(t0, 0.0) << "nothing recorded";
    EXPECT_EQ(pitch(mix.rmsBoth(t0 + 0.1, played + 0.4), mix.crossingRate(t0 + 0.1, played + 0.4)), "500 Hz");
    EXPECT_EQ(pitch(mix.rmsBoth(reloaded, reloaded + 0.5), mix.crossingRate(reloaded, reloaded + 0.5)), "900 Hz");
    std::vector<std::string> heard = mix.stretches(pitch, 3);
    std::erase(heard, "silence");
    EXPECT_EQ(heard, (std::vector<std::string>{"500 Hz", "900 Hz"}));
}

// A mesh reloaded under a collider made from it keeps the collider's contacts: a ball resting on
// the floor (long enough to have fallen asleep) sees no exit and no enter event when the floor
// changes under it and still holds it, and one exit event when the new floor no longer reaches
// under it (it wakes and falls). No pair is taken for a leftover of a freed collider.
TEST(Reload, MeshChangeKeepsTheContactsOfItsColliders) {
    auto floor = [](float size) { return objText({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, size, 0.0f); };
    struct Case {
        const char* name;
        float newSize;
        int exits;
    } cases[] = {{"the new floor still holds the ball", 12.0f, 0}, {"the new floor is gone from under the ball", 2.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        game.settings("meshDir = \"meshes/\"");
        writeFile(game.path() + "/meshes/floor.obj", floor(10.0f));
        game.scene(R"LUA(
function init()
  local floor = gameObject.new(); floor:setName("Floor")
  floor:addComponent("meshcollider", "floor.obj")
  local ball = gameObject.new(); ball:setName("Ball"); ball:setPos(3, 0.3, 0)
  ball:addComponent("spherecollider", 0.3, 1)
  ball:addComponent("lua", "ball.lua")
end
)LUA");
        // Resting: touching the floor for 3 s of game time without a break, past the 2 s after
        // which a still body sleeps. The game ends a second after the test wrote "check".
        game.component("ball.lua", R"LUA(
local touching, touchingSteps, resting, checkSteps = false, 0, false, 0
function oncollisionenter(other)
  if other:getName() ~= "Floor" then return end
  touching = true
  if resting then print("enter after rest") end
end
function oncollisionexit(other)
  if other:getName() ~= "Floor" then return end
  touching = false
  if resting then print("exit after rest") end
end
function fixedupdate()
  if not resting then
    touchingSteps = touching and touchingSteps + 1 or 0
    if touchingSteps == 360 then resting = true; print("resting") end
    return
  end
  if checkSteps == 0 then
    local f = io.open("check")
    if not f then return end
    f:close()
  end
  checkSteps = checkSteps + 1
  if checkSteps == 120 then util.exitGame() end
end
)LUA");
        const std::string log = game.path() + "/run.out";
        auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", game.path() + "/run", 60); });
        size_t at = waitForLine(log, "resting");
        ASSERT_NE(at, std::string::npos) << readText(log);
        replace(game.path() + "/meshes/floor.obj", floor(c.newSize));
        at = waitForLine(log, "Reloaded mesh: floor.obj", at);
        ASSERT_NE(at, std::string::npos) << readText(log);
        game.write("check", "");
        EngineRun run = running.get();
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.countLines("exit after rest"), c.exits) << run.out;
        EXPECT_EQ(run.countLines("enter after rest"), 0) << run.out;
        EXPECT_EQ(run.out.find("Found an old collision"), std::string::npos) << run.out;
    }
}

// The scene file is opened only as a readable regular file, as at start-up: a FIFO or a folder
// put in its place is never read (reading a FIFO would block the game), and the next regular save
// is loaded as usual.
TEST(Reload, ASceneFileThatIsNoRegularFileIsNeverRead) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local k = gameObject.new(); k:setName("Keeper"); k:setKeepOnSoftDestroy(true)
  k:addComponent("lua", "keeper.lua")
end
)LUA");
    // Says "a second went by" a second of game time after each file "waitN" appears; ends the game
    // once the second scene stands.
    game.component("keeper.lua", R"LUA(
local next, since = 1, nil
function start() print("keeper started") end
function update()
  if gameObject.find("Scene v2") then print("scene v2 stands"); util.exitGame(); return end
  if since == nil then
    local f = io.open("wait" .. next)
    if f then f:close(); since = time.seconds() end
  elseif time.seconds() - since >= 1 then
    print("a second went by " .. next)
    next, since = next + 1, nil
  end
end
)LUA");
    const std::string scene = game.path() + "/lua/scene.lua", log = game.path() + "/run.out";
    auto running = std::async(std::launch::async, [&] { return runOrv(game.path(), "--watch", game.path() + "/run", 60); });
    size_t at = waitForLine(log, "keeper started");
    ASSERT_NE(at, std::string::npos) << readText(log);
    int n = 0;
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        const std::string beside = scene + "." + kind;
        if (std::string(kind) == "fifo") ASSERT_EQ(mkfifo(beside.c_str(), 0644), 0);
        else std::filesystem::create_directory(beside);
        std::filesystem::remove(scene);
        std::filesystem::rename(beside, scene);
        ++n;
        game.write("wait" + std::to_string(n), "");
        at = waitForLine(log, "a second went by " + std::to_string(n), at);
        ASSERT_NE(at, std::string::npos) << readText(log);
        std::filesystem::remove(scene);
    }
    replace(scene, R"LUA(function init() gameObject.new():setName("Scene v2") end
)LUA");
    EngineRun run = running.get();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("scene v2 stands")) << run.out;
    EXPECT_EQ(run.countLines("Reloaded scene: scene.lua"), 1) << run.out;
}
