// Scripts calling every object method and library function with random argument lists (numbers,
// text, nil, tables, functions, booleans, live, stale and null handles, huge and NaN values) for
// thousands of frames, also from coroutines and from inside callbacks: the engine keeps running,
// and under AddressSanitizer nothing reads freed memory.
#include <gtest/gtest.h>


#include "GameFolder.h"

using orv::test::GameFolder;

namespace {

// Shared by the fuzzing scripts: random values and one random call.
const char* kFuzzLibrary = R"LUA(
METHODS = { "getParent", "getChildren", "addComponent", "removeComponent", "delete", "destroy", "getName",
  "setName", "getPos", "getWorldPos", "setPos", "setWorldPos", "rotate", "setRotation", "setWorldRotation",
  "setRotationQ", "lookAt", "forward", "right", "up", "setParent", "setActive", "isActive",
  "setKeepOnSoftDestroy", "setTrigger", "sendMessage", "callFunction", "setText", "setFluorReaction",
  "setFluorEmission", "playSound", "isPlaying", "setSound", "stopSound", "setVolume", "addForce", "setForce",
  "setDistanceLimit" }
LIBRARIES = {
  gameObject = { "new", "find", "deleteAll" }, test = { "new", "find", "deleteAll" },
  time = { "seconds", "deltaTime", "fixedDelta", "settimescale", "gettimescale" },
  audio = { "buffer", "play", "stream", "stop" },
  keys = { "pressed", "down", "up", "anyPressed", "anyDown", "anyUp" },
  mouse = { "buttonPressed", "buttonDown", "buttonUp", "position", "relativePosition", "delta", "moved",
            "setLock", "toggleLock" },
  util = { "raycast" },
  gamepad = { "connected", "first", "name", "known", "pressed", "down", "up", "axis" },
}
TEXTS = { "", "lua", "victim.lua", "missing.lua", "camera", "light", "text", "sound", "sprite", "mesh",
  "boxcollider", "spherecollider", "nosuchtype", "Victim", "NewObject", "onmessage", "poke", "boom",
  "update", "ondestroy", "x.wav", "W", "3", "-7.5", "1e400", "nan", string.rep("long", 200) }
NUMBERS = { 0, -0.0, 1, -1, 2, 3, 57, 100, 101, 102, 255, 256, -129, 0.5, 1e9, -1e9, 1e38, 3.5e38, 1e300,
  -1e300, math.huge, -math.huge, 0/0, math.maxinteger, math.mininteger, 2^53 }
known = {}  -- every handle ever seen; deleted ones turn stale

local function pick(t) return t[math.random(#t)] end

function randomValue()
  local r = math.random(12)
  if r <= 4 then return pick(NUMBERS)
  elseif r <= 7 then return pick(TEXTS)
  elseif r == 8 then return nil
  elseif r == 9 then return (math.random(2) == 1) and {} or print
  elseif r == 10 then return math.random(2) == 1
  elseif r == 11 then return nullobject
  else return #known > 0 and pick(known) or nullobject end
end

local function randomArgs()
  local n, args = math.random(0, 6), {}
  for i = 1, n do args[i] = randomValue() end
  return args, n
end

local function collect(ok, ...)
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    if type(v) == "userdata" then known[#known + 1] = v end
    if type(v) == "table" then for _, h in pairs(v) do if type(h) == "userdata" then known[#known + 1] = h end end end
  end
end

-- One random call of a method (on a random target, never the caller's own object) or a library function.
function fuzzOnce(exclude)
  if #known > 400 then table.remove(known, 1) end
  local args, n = randomArgs()
  if math.random(3) == 1 then
    local libName = pick({ "gameObject", "test", "time", "audio", "keys", "mouse", "util" })
    local lib = _G[libName]
    local f = lib[pick(LIBRARIES[libName])]
    -- A directory given as a sound file hangs SFML's FLAC reader: keep the folder names away from
    -- the audio functions (the loaders have to refuse directories).
    if libName == "audio" then for i = 1, n do if args[i] == "lua" then args[i] = "x.wav" end end end
    if math.random(4) == 1 then collect(pcall(f, lib, table.unpack(args, 1, n)))
    else collect(pcall(f, table.unpack(args, 1, n))) end
  else
    local name = pick(METHODS)
    local f = parent[name]
    local target = randomValue()
    if target == exclude then target = nullobject end
    for _, e in ipairs(PROTECTED or {}) do if target == e then target = nullobject end end
    collect(pcall(f, target, table.unpack(args, 1, n)))
  end
end
)LUA";

}  // namespace

// The scripts, not the test, decide when the run ends. Three Fuzzer objects make most of the
// random calls, and the Victims answer with more calls from their own callbacks. Lua errors raised
// on the way are expected and fail nothing. The checks look only at the exit code, the two marker
// lines and the sanitizer text on stderr.
TEST(LuaFuzz, RandomCallsKeepTheEngineRunning) {
    GameFolder game;
    // The names matter: fuzz.lua looks its protected objects up as Fuzzer1 to Fuzzer3, and only
    // the one named Fuzzer1 ends the run. "fuzz.lua" is deliberately absent from TEXTS, while
    // "victim.lua" is in it, so a random addComponent can attach more victims but no further
    // fuzzers.
    game.scene(std::string(kFuzzLibrary) + R"LUA(
function init()
  math.randomseed(12345)
  for i = 1, 3 do
    local f = gameObject.new(); f:setName("Fuzzer" .. i); f:setKeepOnSoftDestroy(true)
    f:addComponent("lua", "fuzz.lua")
  end
  for i = 1, 8 do local v = gameObject.new(); v:setName("Victim"); v:addComponent("lua", "victim.lua") end
  print("fuzz start")
end
)LUA");
    // The seed differs per object: "Fuzzer1" gives 7 + 7 * 31 + 49 = 273, the next two 274 and
    // 275, so each walks its own sequence. PROTECTED makes fuzzOnce replace a fuzzer by nullobject
    // when it is picked as a target, which keeps the names and the exit condition intact. In every
    // seventh frame a coroutine yields after each of its five calls, and the sixth resume lets it
    // finish. The time scale is set back each frame because a random settimescale may have changed
    // it. Fuzzer1 ends after 3000 frames, or from frame 300 on once 4 seconds have passed.
    game.component("fuzz.lua", std::string(kFuzzLibrary) + R"LUA(
local frames, started = 0, nil
function start()
  math.randomseed(7 + #parent:getName() * 31 + string.byte(parent:getName(), -1))
  PROTECTED = { gameObject.find("Fuzzer1"), gameObject.find("Fuzzer2"), gameObject.find("Fuzzer3") }
end
function update()
  frames = frames + 1
  started = started or time.seconds()
  for i = 1, 25 do fuzzOnce(parent) end
  if frames % 7 == 0 then
    local co = coroutine.create(function() for i = 1, 5 do fuzzOnce(parent) coroutine.yield() end end)
    for i = 1, 6 do coroutine.resume(co) end
  end
  if frames % 50 == 0 then
    for i = 1, 3 do local v = gameObject.new(); v:setName("Victim"); v:addComponent("lua", "victim.lua") end
  end
  time.settimescale(1)
  if parent:getName() == "Fuzzer1" and (frames >= 3000 or (frames >= 300 and time.seconds() - started > 4)) then
    print("fuzz frames " .. frames)
    util.exitGame()
  end
end
function fixedupdate() fuzzOnce(parent) end
)LUA");
    // The callback names also stand in TEXTS, so a random sendMessage or callFunction can land
    // here and start another fuzzOnce inside the one still running. With nil as the excluded
    // value, a nil target becomes nullobject. The two errors cover a text and a table as error
    // object, one from an engine callback and one from a function called by name.
    game.component("victim.lua", std::string(kFuzzLibrary) + R"LUA(
local n = 0
function update() n = n + 1 if n % 3 == 0 then fuzzOnce(nil) end if n % 97 == 0 then error("victim error") end end
function onmessage(text) fuzzOnce(nil) return text end
function poke(o) fuzzOnce(nil) return o end
function boom(o) error({}) end
function ondestroy() fuzzOnce(nil) end
)LUA");
    auto run = game.run(60);
    // Fatal, since a run that was cut off says nothing through its exit code or its missing
    // markers.
    ASSERT_FALSE(run.timedOut) << run.err.substr(0, 4000);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
    // Printed as the last step of init, so it shows that all eleven objects were set up without an
    // error.
    EXPECT_TRUE(run.hasLine("fuzz start"));
    size_t at = run.out.find("fuzz frames ");
    // Must stop the test here: with npos, the at + 12 below would wrap round to 11 and parse
    // unrelated text. The message shows the last 4000 characters, where the run broke off, or the
    // whole output if it is shorter.
    ASSERT_NE(at, std::string::npos) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0);
    // 12 is the length of "fuzz frames ", and stoi stops at the line end, so "fuzz frames 1742"
    // gives 1742. 300 is the smallest count at which the script may exit, so keep the two in step.
    EXPECT_GE(std::stoi(run.out.substr(at + 12)), 300);
    EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err.substr(0, 4000);
    // UndefinedBehaviorSanitizer words its reports this way and by default lets the program go on,
    // so the exit code alone could still be 0.
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err.substr(0, 4000);
}
