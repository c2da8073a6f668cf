// The object methods as scripts use them, in the real engine: how arguments are read, what the
// methods return, handles (equality, nullobject, stale handles) and messages between scripts.
#include <gtest/gtest.h>

#include "GameFolder.h"

using orv::test::expectLines;
using orv::test::GameFolder;
using orv::test::runScene;

namespace {

}  // namespace

// Each case prints "name: results". The readers take trailing values last first and stop at the
// self object, nil, a table or a function; a method takes the last k values it finds.
TEST(LuaApi, ArgumentReadingTable) {
    GameFolder game;
    // Each call is followed by a getter, so the printed line shows which arguments were taken.
    // setPos(9, 9, 1, 2, 3) reads 3, 2, 1 from the end and ignores both nines; setPos(1, nil, 3)
    // reads 3, stops at nil and has found one. The calls meant to fail go through pcall, because
    // an uncaught error would end "init" before util.exitGame(). show() joins with table.concat,
    // which takes only strings and numbers, so flags pass through tostring first.
    game.scene(R"LUA(
local function show(name, ...) print(name .. ": " .. table.concat({...}, " ")) end
local function try(name, f, ...)
  local ok, err = pcall(f, ...)
  if ok then show(name, "ok") else show(name, "error " .. tostring(err)) end
end
function init()
  local o = parent
  o:setPos(1, 2, 3)                 show("colon", o:getPos())
  o.setPos(o, 4, 5, 6)              show("dot", o:getPos())
  o:setPos(9, 9, 1, 2, 3)           show("last three", o:getPos())
  o:setPos(7, nil, 4, 5, 6)         show("nil cuts", o:getPos())
  o:setPos(7, {}, 1, 1, 1)          show("table cuts", o:getPos())
  o:setPos(print, 2, 2, 2)          show("function cuts", o:getPos())
  o:setPos("3", "4.5", "-1")        show("numeric text", o:getPos())
  o:setPos("abc", 2, 3)             show("text without number is 0", o:getPos())
  try("too few", o.setPos, o, 1, 2)                 show("after too few", o:getPos())
  try("nil in the middle", o.setPos, o, 1, nil, 3)
  try("nothing", o.setPos, o)
  o:setName(12)                     show("number as name", o:getName())
  o:setName("a", "b")               show("last text", o:getName())
  try("setName none", o.setName, o)
  try("setName nil", o.setName, o, "x", nil)
  o:setActive(false)                show("flag false", tostring(o:isActive()))
  o:setActive(0)                    show("flag 0 is true", tostring(o:isActive()))
  try("setActive none", o.setActive, o)
  show("keys colon and dot", tostring(keys:pressed(keys.W)), tostring(keys.pressed(keys.W)))
  show("result counts", select("#", o:getPos()), select("#", o:getName()), select("#", o:setPos(0, 0, 0)))
  util.exitGame()
end
)LUA");
    // "after too few" repeats the position left by the "abc" call, 0 2 3: a setPos that raises has
    // changed nothing, not even the coordinates it did find. The flag 0 reads as true because Lua
    // counts only nil and false as false. In the last line, setPos returns no value at all, which
    // select("#") tells apart from a returned nil.
    auto run = runScene(game);
    struct Case {
        const char* line;
    } cases[] = {
        {"colon: 1.0 2.0 3.0"},
        {"dot: 4.0 5.0 6.0"},
        {"last three: 1.0 2.0 3.0"},
        {"nil cuts: 4.0 5.0 6.0"},
        {"table cuts: 1.0 1.0 1.0"},
        {"function cuts: 2.0 2.0 2.0"},
        {"numeric text: 3.0 4.5 -1.0"},
        {"text without number is 0: 0.0 2.0 3.0"},
        {"too few: error setPos: needs 3 numbers (x, y, z), found 2 argument(s)"},
        {"after too few: 0.0 2.0 3.0"},
        {"nil in the middle: error setPos: needs 3 numbers (x, y, z), found 1 argument(s)"},
        {"nothing: error setPos: needs 3 numbers (x, y, z), found 0 argument(s)"},
        {"number as name: 12"},
        {"last text: b"},
        {"setName none: error setName: needs a name, found 0 argument(s)"},
        {"setName nil: error setName: needs a name, found 0 argument(s)"},
        {"flag false: false"},
        {"flag 0 is true: true"},
        {"setActive none: error setActive: needs a flag, found 0 argument(s)"},
        {"keys colon and dot: false false"},
        {"result counts: 3 1 0"},
    };
    // Each line is looked up by itself, so the order of the output is not checked, and EXPECT lets
    // one run report all the missing lines.
    for (const Case& c : cases) EXPECT_TRUE(run.hasLine(c.line)) << "missing: " << c.line << "\n" << run.out;
}

// Handles: equal for one object, nullobject is no object, a freed object's handle raises a clear
// error (also as a new parent) and never reaches another object; children come under 0..n-1.
TEST(LuaApi, HandlesAndTree) {
    GameFolder game;
    // The Watcher's script has its own Lua state and cannot see these locals, so it finds the
    // objects by the names set here. Only Root is rotated: the Watcher keeps its default
    // orientation, which the expected "right" vector depends on.
    game.scene(R"LUA(
function init()
  local root = gameObject.new(); root:setName("Root")
  root:setRotation(0, 2, 0, 90)
  local victim = gameObject.new(); victim:setName("Victim")
  for i = 1, 3 do local c = gameObject.new(); c:setName("Child" .. i); c:setParent(root) end
  local watcher = gameObject.new(); watcher:setName("Watcher")
  watcher:addComponent("lua", "handles.lua")
end
)LUA");
    // The steps are spread over frames because delete() is only queued: the handle still works
    // later in frame 1. Frame 3 makes 50 objects once the victim is gone, and frame 5 then tries
    // the old handle, kept in a local outside update(). The children start at index 0, while Lua's
    // # counts from 1, so three children give #kids == 2. A list with one child left would also
    // give 0, so the getParent() results are what show that all three were detached.
    game.component("handles.lua", R"LUA(
local frame, stale = 0, nil
local function show(name, ...) local t = {} for i = 1, select("#", ...) do t[i] = tostring(select(i, ...)) end
  print(name .. ": " .. table.concat(t, " ")) end
function update()
  frame = frame + 1
  if frame == 1 then
    stale = gameObject.find("Victim")
    show("equal", stale == gameObject.find("Victim"), parent == gameObject.find("Watcher"),
         nullobject == nullobject, parent == nullobject, stale == parent)
    local root = gameObject.find("Root")
    local kids = root:getChildren()
    show("forward", root:forward())
    show("right", parent:right())
    show("children", kids[0]:getName(), kids[1]:getName(), kids[2]:getName(), kids[3], #kids)
    show("parent of child", kids[1]:getParent() == root, "parent of root", root:getParent())
    kids[0]:setParent(nil); kids[1]:setParent(nullobject); kids[2]:setParent(5)
    show("roots now", kids[0]:getParent(), kids[1]:getParent(), kids[2]:getParent(), #root:getChildren())
    stale:delete()
    show("queued still works", stale:getName())
  elseif frame == 3 then
    for i = 1, 50 do gameObject.new() end  -- new objects may take the freed address
  elseif frame == 5 then
    show("stale", pcall(stale.getName, stale))
    show("stale parent", pcall(parent.setParent, parent, stale))
    show("null self", pcall(parent.getName, nullobject))
    show("number self", pcall(parent.getName, 5))
    show("find deleted", gameObject.find("Victim"))
    util.exitGame()
  end
end
)LUA");
    auto run = runScene(game);
    // These lines are fixed to the last character. The "null self" message says '?' because pcall
    // calls the method directly, which leaves Lua no name for it.
    for (const char* line : {
             "equal: true true true false false",
             // The right vector is 0 minus the first column: zeros stay positive.
             "right: -1.0 0.0 0.0",
             "children: Child1 Child2 Child3 nil 2",
             "parent of child: true parent of root nil",
             "roots now: nil nil nil 0",
             "queued still works: Victim",
             "null self: false bad argument #1 to '?' (orv.gameObject expected, got nullobject)",
             "find deleted: nil",
         })
        EXPECT_TRUE(run.hasLine(line)) << "missing: " << line << "\n" << run.out;
    // A 90 degree turn about (0, 2, 0) is a turn about the y axis: forward becomes +x.
    EXPECT_NE(run.out.find("forward: 1.0 0.0 "), std::string::npos) << run.out;
    // The "false" is pcall's first result: the call raised an error instead of returning a name,
    // even with 50 newer objects around.
    EXPECT_NE(run.out.find("stale: false "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("its object was deleted"), std::string::npos) << run.out;
    // A stale handle as the new parent is an error, unlike nil, nullobject or 5, which detach the
    // child in frame 1.
    EXPECT_NE(run.out.find("stale parent: false "), std::string::npos) << run.out;
    // The number 5 is refused as the self object, though setParent accepts it as "no parent".
    EXPECT_NE(run.out.find("number self: false bad argument #1"), std::string::npos) << run.out;
}

// "sendMessage" passes text to "onmessage" and never reports; "callFunction" passes the caller's
// object to any named function and reports its errors; "setDistanceLimit" belongs to the caller.
TEST(LuaApi, MessagesBetweenScripts) {
    GameFolder game;
    // The camera stays at its default position and is the point distances are measured from. A and
    // B both stand 50 away from it, so a limit of 10 would silence either one, and the output
    // shows whose limit was set.
    game.scene(R"LUA(
function init()
  local cam = gameObject.new(); cam:setName("Cam"); cam:addComponent("camera")
  local a = gameObject.new(); a:setName("A"); a:setPos(0, 0, 50); a:addComponent("lua", "sender.lua")
  local b = gameObject.new(); b:setName("B"); b:setPos(0, 0, 50); b:addComponent("lua", "receiver.lua")
  local c = gameObject.new(); c:setName("C"); c:addComponent("lua", "silent.lua")
end
)LUA");
    // Everything is sent in the first update; "done" blocks a repeat, while the frame count above
    // it runs on to 10 to leave time for "fixedupdate" before the exit. "limited" is set only
    // after the limit, so an earlier "fixedupdate" prints nothing. The messages to A enter its
    // script again while its own update is still running. "end of sender" is reached only if none
    // of the calls raised an error in the caller.
    game.component("sender.lua", R"LUA(
local done, frames, limited = false, 0, false
function update()
  frames = frames + 1
  if frames == 10 then util.exitGame() end
  if done then return end
  done = true
  local b, c = gameObject.find("B"), gameObject.find("C")
  b:sendMessage("hello")
  b:sendMessage(42)
  b:callFunction("greet")
  b:callFunction("fails")
  b:callFunction("notdefined")
  c:sendMessage("nobody listens")
  c:callFunction("greet")
  gameObject.find("A"):sendMessage("to myself")
  gameObject.find("A"):callFunction("selfcall")
  -- Both objects are 50 away from the camera: the limit of 10 silences A's fixedupdate, not B's.
  b:setDistanceLimit(10)
  limited = true
  b:sendMessage("limit set")
  print("end of sender")
end
function fixedupdate() if limited then print("A fixedupdate within its limit") limited = false end end
function onmessage(t) print("A got " .. t) end
function selfcall(o) print("A selfcall from " .. o:getName()) end
)LUA");
    // "limit set" arrives after setDistanceLimit, so the next "fixedupdate" here proves that B
    // still runs with the limit in place. Clearing the flag keeps it to one line.
    game.component("receiver.lua", R"LUA(
local limitSet = false
function onmessage(text) print("B got " .. text) if text == "limit set" then limitSet = true end end
function fixedupdate() if limitSet then print("B fixedupdate after the limit") limitSet = false end end
function greet(from) print("B greeted by " .. from:getName()) end
function fails(from) error("receiver failed") end
)LUA");
    // With neither "onmessage" nor "greet" defined, C covers the missing function for both ways of
    // calling.
    game.component("silent.lua", "-- defines nothing\n");
    auto run = runScene(game);
    for (const char* line : {"B got hello", "B got 42", "B greeted by A", "A got to myself", "A selfcall from A",
                             "end of sender", "B fixedupdate after the limit"})
        EXPECT_TRUE(run.hasLine(line)) << "missing: " << line << "\n" << run.out;
    // This absence counts only together with B's line above, which shows that "fixedupdate" did
    // run after the limit was set.
    EXPECT_FALSE(run.hasLine("A fixedupdate within its limit")) << run.out;
    // Only the failing named function reports; missing functions and "onmessage" stay silent.
    EXPECT_EQ(run.countLines("Lua error: 2"), 1) << run.out;
    // Together with the count of one, this ties the single error block to B's "fails".
    EXPECT_NE(run.out.find("receiver failed"), std::string::npos) << run.out;
}
