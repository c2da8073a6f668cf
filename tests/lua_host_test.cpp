// The Lua host: load and call errors in their fixed blocks, globals as text, the argument readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFolder.h"
#include "Input.h"
#include "LuaScript.h"
#include "lua/ScriptLibraries.h"

using orv::LuaScript;
namespace fs = std::filesystem;

namespace {

// Runs each test inside a game folder, since scripts are read from "lua/" relative to it.
class LuaHost : public ::testing::Test {
protected:
    // Declared before _inFolder, which is built from its path. Members are destroyed in reverse
    // order, so the folder also outlives _inFolder.
    orv::test::GameFolder _folder;
    orv::test::InFolder _inFolder{_folder.path()};
};

// Returns what fn writes to stdout. Calls must not be nested, because GoogleTest allows one stdout
// capture at a time, and fn has to return normally for the capture to end.
std::string captured(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Only the start and the end of each block are compared, which leaves Lua's own wording of a
// syntax error free to vary. The 2 in "Lua error: 2" is LUA_ERRRUN.
TEST_F(LuaHost, LoadAndRunErrorBlocks) {
    struct Case {
        const char* file;
        const char* source;  // null: no file
        std::string expectedStart;
        std::string expectedEnd;
    };
    Case cases[] = {
        {"missing.lua", nullptr, "Error LUA_ERRFILE loading lua file: lua/missing.lua\ncannot open lua/missing.lua",
         "\nStack: 1\n"},
        {"syntax.lua", "x = = 1", "Error LUA_ERRSYNTAX loading lua file: lua/syntax.lua\n", "\nStack: 1\n"},
        {"runtime.lua", "error('boom')", "Lua error: 2\nlua/runtime.lua:1: boom\n", "Stack: 1\n"},
        {"tableerror.lua", "error({})", "Lua error: 2\n(error object is a table value)\n", "Stack: 1\n"},
        {"fine.lua", "x = 1", "", ""},
    };
    for (const Case& c : cases) {
        if (c.source != nullptr) _folder.write(std::string("lua/") + c.file, c.source);
        // The constructor both loads and runs the file, so load errors and run errors alike appear
        // within this one capture.
        std::string out = captured([&] { LuaScript script(c.file); });
        EXPECT_EQ(out.substr(0, c.expectedStart.size()), c.expectedStart) << c.file << ":\n" << out;
        // Guards the subtraction below: output shorter than the expected end would wrap the
        // unsigned size and make substr throw.
        ASSERT_GE(out.size(), c.expectedEnd.size());
        EXPECT_EQ(out.substr(out.size() - c.expectedEnd.size()), c.expectedEnd) << c.file << ":\n" << out;
    }
}

// Lua keeps integers and floats apart, so 1280 and 1280.0 read back as different texts.
TEST_F(LuaHost, GlobalsAsText) {
    _folder.write("lua/g.lua", "i = 1280  f = 70.5  g = 1280.0  s = 'name'  b = true  t = {}");
    LuaScript script("g.lua");
    EXPECT_EQ(script.getGlobalString("i"), "1280");
    EXPECT_EQ(script.getGlobalString("f"), "70.5");
    EXPECT_EQ(script.getGlobalString("g"), "1280.0");
    EXPECT_EQ(script.getGlobalString("s"), "name");
    EXPECT_EQ(script.getGlobalString("b"), "") << "no text form: empty text";
    EXPECT_EQ(script.getGlobalString("t"), "");
    EXPECT_EQ(script.getGlobalString("undefined"), "");
    // getGlobalString gives "" both for an empty text and for a value without one; the optional
    // tells these apart.
    EXPECT_FALSE(script.readGlobalText("b").has_value());
    EXPECT_EQ(script.readGlobalText("f").value(), "70.5");
}

TEST_F(LuaHost, CallGlobalLeavesNoResultsAndSkipsMissingFunctions) {
    _folder.write("lua/c.lua", "function three() return 1, 'two', 3 end  function bad() error('x') end");
    LuaScript script("c.lua");
    lua_State* L = script.state();
    EXPECT_TRUE(script.callGlobal("three").empty());
    // Three results were returned, and none may stay behind, or the stack would grow with every
    // call.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(captured([&] { script.callGlobal("nothing"); }), "");
    EXPECT_EQ(lua_gettop(L), 0);
    std::string out = captured([&] { script.callGlobal("bad"); });
    // "Stack: 1" counts the error message, which is still on the stack while the block is printed
    // and gone by the check below.
    EXPECT_EQ(out, "Lua error: 2\nlua/c.lua:1: x\nStack: 1\n");
    EXPECT_EQ(lua_gettop(L), 0) << "the drain removes the error message";
}

// The readers look at the stack as a binding sees it: self object first, then the arguments.
TEST_F(LuaHost, ArgumentReaders) {
    _folder.write("lua/r.lua", "");
    LuaScript script("r.lua");
    lua_State* L = script.state();
    // Clears the stack, then pushes the kinds in order, so the last one ends up on top. A leading
    // quote means text, a number without a dot an integer, one with a dot a float.
    auto push = [&](std::initializer_list<const char*> kinds) {
        lua_settop(L, 0);
        for (const char* k : kinds) {
            std::string kind = k;
            if (kind == "self") lua_pushlightuserdata(L, reinterpret_cast<void*>(1));
            else if (kind == "nil") lua_pushnil(L);
            else if (kind == "table") lua_newtable(L);
            else if (kind == "true") lua_pushboolean(L, 1);
            else if (kind == "false") lua_pushboolean(L, 0);
            else if (kind == "userdata") lua_newuserdata(L, 8);
            else if (kind == "thread") lua_newthread(L);
            else if (kind[0] == '\'') lua_pushstring(L, kind.substr(1).c_str());
            else if (kind.find('.') == std::string::npos) lua_pushinteger(L, std::stoll(kind));
            else lua_pushnumber(L, std::stod(kind));
        }
    };
    // The readers work from the top down, so the lists come out in reverse order of the arguments.
    push({"self", "1", "2", "3"});
    EXPECT_EQ(script.readNumbers(), (std::vector<lua_Number>{3, 2, 1}));
    EXPECT_EQ(lua_gettop(L), 1) << "stops at the self object, leaving it";
    // The nil ends the list, so the 1 beneath it is never reached.
    push({"1", "nil", "3"});
    EXPECT_EQ(script.readNumbers(), (std::vector<lua_Number>{3}));
    push({"table", "'a", "4"});
    EXPECT_EQ(script.readStrings(), (std::vector<std::string>{"4", "a"}));
    push({"'x", "'7.5"});
    EXPECT_EQ(script.readNumbers(), (std::vector<lua_Number>{7.5, 0.0})) << "text without a number form reads as 0";
    push({"'a", "true"});
    EXPECT_EQ(script.readStrings(), (std::vector<std::string>{})) << "a boolean has no text form and ends the list";
    // Lua's truth rules apply: only nil and false are false, so 0 and any text read as true.
    push({"0", "false", "'no"});
    EXPECT_EQ(script.readBools(), (std::vector<bool>{true, false, true}));
    push({});
    EXPECT_TRUE(script.readNumbers().empty());
    // Full userdata and threads are values: 0 as numbers, true as flags; only nil, functions,
    // objects and tables end the list.
    push({"self", "1", "userdata", "thread", "2"});
    EXPECT_EQ(script.readNumbers(), (std::vector<lua_Number>{2, 0, 0, 1}));
    push({"self", "false", "userdata", "thread"});
    EXPECT_EQ(script.readBools(), (std::vector<bool>{true, true, false}));
    push({"'a", "thread"});
    EXPECT_EQ(script.readStrings(), (std::vector<std::string>{})) << "no text form: the string list ends";
}

// Numbers that become integers are truncated as the script gave them, not after a narrowing to
// float (0.99999999 as a float is 1).
TEST_F(LuaHost, IntegerArgumentsAreTruncatedBeforeNarrowing) {
    _folder.write("lua/n.lua", "");
    LuaScript script("n.lua");
    lua_State* L = script.state();
    script.registerLibrary(orv::mouseLibrary(), "mouse");
    script.registerClass("orv.keys", orv::keyFunctions());
    lua_setglobal(L, "keys");
    // The held state is set directly, without a window. Only the left button and key 100 are down,
    // so each result reveals which index the binding arrived at.
    orv::mouseHeld = {true, false};
    orv::keyHeld.fill(false);
    orv::keyHeld[100] = true;
    const struct {
        const char* call;
        // Narrowed to float first, 0.99999999 would become 1 (not held), 100.99999999 would become
        // 101 (not held) and 99.99999999 would become 100 (held), each flipping the result. The
        // negative case shows truncation towards zero: rounding down would give -1 instead of
        // button 0.
        bool expected;
    } cases[] = {
        {"mouse.buttonPressed(0.99999999)", true},  // left
        {"mouse.buttonPressed(1.00000001)", false},
        {"mouse.buttonPressed(-0.99999999)", true},
        {"keys.pressed(100.99999999)", true},
        {"keys.pressed(99.99999999)", false},
    };
    for (const auto& c : cases) {
        // The added "return " leaves the result on the stack. A failure has to stop the test,
        // since the error message left there instead would count as true.
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.call).c_str()), LUA_OK) << c.call;
        EXPECT_EQ(lua_toboolean(L, -1) != 0, c.expected) << c.call;
        lua_settop(L, 0);
    }
    // These are globals shared by the whole test program, so later tests would otherwise start
    // with a button and a key held.
    orv::mouseHeld = {false, false};
    orv::keyHeld.fill(false);
}

}  // namespace
