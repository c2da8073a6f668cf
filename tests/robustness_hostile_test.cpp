// Hostile input: asset names that are folders, empty, zero bytes long, cut short or FIFOs for every
// loader, and scripts that give their global table raising metamethods or raise in every callback.
// Each case ends in console lines; the scene still ends itself and the engine exits normally.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameFolder.h"

using orv::test::GameFolder;
using orv::test::runScene;

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path, size_t limit = std::string::npos) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, std::min(limit, bytes.size()));
}

// An asset folder "assets/" in the game folder with the three fallbacks and, for each extension,
// the hostile entries "folder.EXT" (a directory), "empty.EXT" (zero bytes), "cut.EXT" (the start of
// a real file) and "fifo.EXT" (a named pipe nobody writes to).
void writeHostileAssets(const GameFolder& game) {
    fs::path game_assets = fs::path(orv::test::sourceDir()) / "game";
    fs::path dir = fs::path(game.path()) / "assets";
    fs::create_directories(dir);
    fs::copy_file(game_assets / "meshes/error.obj", dir / "error.obj");
    fs::copy_file(game_assets / "textures/error.dds", dir / "error.dds");
    fs::copy_file(game_assets / "sounds/error.wav", dir / "error.wav");
    const std::string cut[][2] = {
        {"obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1"},
        {"dds", readBytes(dir / "error.dds", 200)},
        {"png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"},
        {"wav", readBytes(dir / "error.wav", 60)},
    };
    for (const auto& [ext, start] : cut) {
        fs::create_directory(dir / ("folder." + ext));
        game.write("assets/empty." + ext, "");
        game.write("assets/cut." + ext, start);
        ASSERT_EQ(mkfifo((dir / ("fifo." + ext)).c_str(), 0600), 0);
    }
    game.settings("meshDir = \"assets/\"\ntexDir = \"assets/\"\nsndDir = \"assets/\"\n");
}

}  // namespace

// Every loader meets every hostile name; the run ends normally and each failure is reported with
// its loader's usual line.
TEST(HostileInput, AssetsThatAreNoFiles) {
    GameFolder game;
    writeHostileAssets(game);
    game.scene(R"LUA(
local names = { "folder", "empty", "cut", "fifo" }
function init()
  local cam = gameObject.new(); cam:setPos(0, 0, -3); cam:addComponent("camera")
  for _, n in ipairs(names) do
    local o = gameObject.new(); o:setName("mesh " .. n)
    o:addComponent("mesh", n .. ".obj", n .. ".dds", n .. ".png", "error.dds")
    o:addComponent("meshcollider", n .. ".obj")
    o:addComponent("sound", n .. ".wav")
    o:setSound(n .. ".wav")
    o:addComponent("sprite", "assets/" .. n .. ".png")
    audio.buffer("assets/" .. n .. ".wav")
    audio.play("assets/" .. n .. ".wav")
  end
  local e = gameObject.new(); e:setName("empty names")
  e:addComponent("mesh", "", "", "", "")
  e:addComponent("meshcollider", "")
  e:addComponent("sound", "")
  e:addComponent("sprite", "")
  audio.play("")
  e:addComponent("lua", "ender.lua")
end
)LUA");
    game.component("ender.lua", R"LUA(
local frames = 0
local streams = { "assets/error.wav", "assets/folder.wav", "assets/error.wav", "assets/empty.wav",
                  "assets/error.wav", "assets/fifo.wav", "assets/error.wav", "assets/cut.wav", "", "assets" }
function update()
  frames = frames + 1
  if frames <= #streams then audio.stream(streams[frames]) end
  if frames == 20 then util.exitGame() end
end
)LUA");
    auto run = runScene(game, 60);
    const char* lines[] = {
        "Error loading mesh: assets/folder.obj", "Error loading mesh: assets/fifo.obj",
        "Error loading mesh: assets/cut.obj", "Error loading mesh: assets/",
        "Error loading Texture: folder.dds", "Error loading Texture: fifo.dds", "Error loading Texture: empty.dds",
        "Error loading Texture: cut.dds", "Error loading Texture: folder.png", "Error loading Texture: fifo.png",
        "Error loading Texture: empty.png", "Error loading Texture: cut.png", "Error loading Texture: ",
        "Error loading Sound: folder.wav", "Error loading Sound: fifo.wav", "Error loading Sound: empty.wav",
        "Error loading Sound: ",
        "Error loading texture: assets/folder.png", "Error loading texture: assets/fifo.png",
        "Error loading texture: assets/empty.png", "Error loading texture: assets/cut.png", "Error loading texture: ",
        "Error loading sound file: assets/folder.wav", "Error loading sound file: assets/fifo.wav",
        "Error loading sound file: assets/empty.wav", "Error loading sound file: ",
    };
    for (const char* line : lines) EXPECT_TRUE(run.hasLine(line)) << "missing: " << line << "\n" << run.out;
    // A zero-byte OBJ is an OBJ without faces: it loads as an empty mesh, and its collider is empty.
    EXPECT_TRUE(run.hasLine("Mesh loaded and buffered:0 triangles.")) << run.out;
    EXPECT_NE(run.err.find("Assertion failed: tex != NULL"), std::string::npos) << run.err;
    // Each failed check is preceded, on the same stream, by a line naming the file.
    for (const char* sprite : {"assets/folder.png", "assets/fifo.png", "assets/empty.png", "assets/cut.png", ""})
        EXPECT_NE(run.err.find(std::string("Sprite texture \"") + sprite +
                               "\" cannot be loaded: the sprite stays empty\nAssertion failed: tex != NULL\n"),
                  std::string::npos)
            << sprite << "\n" << run.err;
    // A sound that did not load still reaches alBufferData, whose complaint is part of the report.
    EXPECT_TRUE(run.hasLine(" Invalid value ")) << run.out;
    for (const char* stream : {"assets/folder.wav", "assets/fifo.wav", "assets/empty.wav", "", "assets"})
        EXPECT_NE(run.err.find(std::string("Failed to open sound file \"") + stream + "\""), std::string::npos)
            << stream << "\n" << run.err;
}

// Shader files and Lua files that are FIFOs or folders (opening a FIFO nobody writes to blocks
// for ever) are reported with their missing-file lines, and the run goes on to end by itself.
TEST(HostileInput, ShaderAndScriptFilesThatAreNoFiles) {
    GameFolder game;
    fs::path shaders = fs::path(game.path()) / "shaders";
    fs::copy(fs::path(orv::test::sourceDir()) / "game/shaders", shaders);
    for (const char* name : {"litsn.fs", "lighting.glsl"}) {
        fs::remove(shaders / name);
        ASSERT_EQ(mkfifo((shaders / name).c_str(), 0600), 0) << name;
    }
    fs::remove(shaders / "litsntp.fs");
    fs::create_directory(shaders / "litsntp.fs");
    fs::create_directories(fs::path(game.path()) / "lua/components/folder.lua");
    ASSERT_EQ(mkfifo((fs::path(game.path()) / "lua/components/fifo.lua").c_str(), 0600), 0);
    game.settings("shaderDir = \"shaders/\"\n");
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:setPos(0, 0, -3); cam:addComponent("camera")
  local o = gameObject.new()
  o:addComponent("mesh", "error.obj", "error.dds", "error.dds", "error.dds")
  o:addComponent("mesh", "transparent", "error.obj", "error.dds", "error.dds", "error.dds")
  o:addComponent("mesh", "glow", "error.obj", "error.dds", "error.dds", "error.dds")
  o:addComponent("lua", "fifo.lua")
  o:addComponent("lua", "folder.lua")
  o:addComponent("lua", "ender.lua")
end
)LUA");
    game.component("ender.lua", "local n = 0 function update() n = n + 1 if n == 5 then util.exitGame() end end");
    auto run = runScene(game, 60);
    for (const char* line : {"Error reading shader shaders/litsn.fs", "Error reading shader shaders/lighting.glsl",
                             "Error reading shader shaders/litsntp.fs",
                             "Error LUA_ERRFILE loading lua file: lua/components/fifo.lua",
                             "cannot open lua/components/fifo.lua: not a readable regular file",
                             "Error LUA_ERRFILE loading lua file: lua/components/folder.lua",
                             "cannot open lua/components/folder.lua: not a readable regular file"})
        EXPECT_TRUE(run.hasLine(line)) << "missing: " << line << "\n" << run.out;
}

// Scripts that give their global table (or their key table) raising metamethods, finalisers that
// raise, and errors in every callback the engine calls: each ends in error blocks, never in an abort.
TEST(HostileInput, ScriptsThatRaiseEverywhere) {
    GameFolder game;
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:setName("Cam"); cam:setPos(0, 0, -4); cam:addComponent("camera")
  cam:addComponent("raycast")
  cam:addComponent("lua", "raiser.lua")
  local floor = gameObject.new(); floor:setName("Floor"); floor:setPos(0, -1, 0)
  floor:addComponent("boxcollider", 10, 1, 10, 0); floor:addComponent("lua", "raiser.lua")
  local ball = gameObject.new(); ball:setName("Ball"); ball:setPos(0, 0, 0)
  ball:addComponent("spherecollider", 0.5, 1); ball:addComponent("lua", "raiser.lua")
  local zone = gameObject.new(); zone:setName("Zone"); zone:setPos(0, 0, 0)
  zone:addComponent("boxcollider", 3, 3, 3, 0); zone:setTrigger(true); zone:addComponent("lua", "raiser.lua")
  for _, s in ipairs({ "strict.lua", "lockedkeys.lua", "finalisers.lua", "gcengine.lua" }) do
    local o = gameObject.new(); o:setName(s); o:addComponent("lua", s)
  end
  local e = gameObject.new(); e:setName("Ender"); e:addComponent("lua", "ender.lua")
  error("init raises")
end
)LUA");
    game.component("raiser.lua", R"LUA(
local names = { "start", "update", "fixedupdate", "onrender", "ondestroy", "oncollisionenter",
  "oncollisionstay", "oncollisionexit", "ontriggerenter", "ontriggerstay", "ontriggerexit", "onmessage",
  "poke", "raycastresult", "onraycasthit" }
for _, n in ipairs(names) do _G[n] = function() error("raised in " .. n) end end
)LUA");
    // Raising __newindex and __index on the global table, set after its callbacks exist; a key
    // table whose __newindex raises. The engine installs its interface raw, so these scripts
    // still get all of it (and the strict script's own slip is reported as usual).
    game.component("strict.lua", R"LUA(
local told = false
function update()
  if not told then
    told = true
    print("strict sees " .. table.concat({type(test), type(gameObject), type(time), type(audio), type(keys),
      type(mouse), type(util), tostring(parent ~= nil), tostring(keys.W), type(util.hasFocus)}, " "))
  end
  local x = undefinedGlobal
end
setmetatable(_G, {
  __newindex = function(_, k) error("strict: no new global " .. tostring(k)) end,
  __index = function(_, k) error("strict: no global " .. tostring(k)) end })
)LUA");
    game.component("lockedkeys.lua", R"LUA(
keys = setmetatable({}, { __newindex = function(_, k) error("keys are locked: " .. tostring(k)) end })
local told = false
function update()
  if told then return end
  told = true
  print("locked keys see " .. tostring(rawget(keys, "W")) .. " " .. type(mouse) .. " " .. type(util))
end
)LUA");
    // Finalisers that raise, collected whenever a collection step runs (in the script or in the engine).
    game.component("finalisers.lua", R"LUA(
local meta = { __gc = function() error("finaliser raised") end }
function update()
  for i = 1, 200 do setmetatable({}, meta) end
  local junk = {} for i = 1, 200 do junk[i] = tostring(i) .. "x" end
end
function fixedupdate() setmetatable({}, meta) end
)LUA");
    // A finaliser that calls the engine while its state closes.
    game.component("gcengine.lua", R"LUA(
local keep = setmetatable({}, { __gc = function() gameObject.new() parent:getName() error("late") end })
)LUA");
    game.component("ender.lua", R"LUA(
local frames = 0
function update()
  frames = frames + 1
  local ball = gameObject.find("Ball")
  if ball then ball:sendMessage("hi") ball:callFunction("poke") end
  if frames == 90 then util.exitGame() end
end
)LUA");
    auto run = runScene(game, 60);
    EXPECT_NE(run.out.find("init raises"), std::string::npos) << run.out;
    EXPECT_TRUE(run.hasLine("strict sees table table table table table table table true 22 function")) << run.out;
    EXPECT_NE(run.out.find("strict: no global undefinedGlobal"), std::string::npos) << run.out;
    EXPECT_TRUE(run.hasLine("locked keys see 22 table table")) << run.out;
    EXPECT_EQ(run.out.find("keys are locked"), std::string::npos) << "the engine fills the key table raw\n" << run.out;
    for (const char* name : {"start", "update", "fixedupdate", "onrender", "ondestroy", "oncollisionenter",
                             "oncollisionstay", "ontriggerenter", "ontriggerstay", "poke", "raycastresult",
                             "onraycasthit"})
        EXPECT_NE(run.out.find(std::string("raised in ") + name), std::string::npos) << name << "\n" << run.out;
}
