// Modules by name: scripts require the game's own modules from "lua/" ("name" finds
// "lua/name.lua" or "lua/name/init.lua"), before Lua's standard places, which stay reachable.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <string>

#include "GameFolder.h"

using namespace orv::test;

namespace {

// The search paths a Lua state of this machine starts with (Lua's defaults, or LUA_PATH and
// LUA_CPATH from the environment, which the engine run inherits).
std::string standardPath(const char* field) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, field);
    std::string path = lua_tostring(L, -1);
    lua_close(L);
    return path;
}

void writeModules(const GameFolder& game) {
    game.write("lua/mymod.lua", "loaded = (loaded or 0) + 1\nreturn { name = 'mymod', loads = loaded }\n");
    game.write("lua/pkg/init.lua", "return { name = 'pkg' }\n");
    game.write("lua/pkg/part.lua", "return { name = 'pkg.part', pkg = require('pkg').name }\n");
}

}  // namespace

TEST(LuaRequire, SceneAndComponentScriptsFindModulesByName) {
    GameFolder game;
    writeModules(game);
    const bool argparseInstalled = std::filesystem::exists("/usr/share/lua/5.3/argparse.lua");
    game.scene(std::string(kShow) + R"LUA(
function init()
  show("scene mymod", require("mymod").name, require("mymod").loads)
  show("scene pkg", require("pkg").name)
  show("scene pkg.part", require("pkg.part").name, require("pkg.part").pkg)
  show("scene lua.mymod", require("lua.mymod").name)
  show("scene string", require("string") == string)
  gameObject.new():addComponent("lua", "user.lua")
end
)LUA");
    // The component requires at its top level, before the engine's globals exist.
    game.component("user.lua", std::string(kShow) + R"LUA(
local mymod = require "mymod"
function start()
  show("component mymod", mymod.name, mymod.loads)
  show("component pkg", require("pkg").name)
  show("component lua.mymod", require("lua.mymod").name)
  show("component table", require("table") == table)
  print("path: " .. package.path)
  print("cpath: " .. package.cpath)
)LUA" + (argparseInstalled ? "  show(\"argparse\", type(require(\"argparse\")))\n" : "") +
                                                R"LUA(
  util.exitGame()
end
)LUA");
    EngineRun run = runScene(game);
    expectLines(run, {
                         "scene mymod: mymod 1",
                         "scene pkg: pkg",
                         "scene pkg.part: pkg.part pkg",
                         "scene lua.mymod: mymod",
                         "scene string: true",
                         // Its own state: the component loads the module again, for itself.
                         "component mymod: mymod 1",
                         "component pkg: pkg",
                         "component lua.mymod: mymod",
                         "component table: true",
                     });
    // The game's folder first, then exactly the standard places; compiled modules as standard.
    EXPECT_TRUE(run.hasLine("path: lua/?.lua;lua/?/init.lua;" + standardPath("path"))) << run.out;
    EXPECT_TRUE(run.hasLine("cpath: " + standardPath("cpath"))) << run.out;
    // A Lua library installed from Debian (lua-argparse), where the machine has one.
    if (argparseInstalled) {
        EXPECT_TRUE(run.hasLine("argparse: table")) << run.out;
    }
    EXPECT_EQ(run.out.find("Lua error"), std::string::npos) << run.out;
}

TEST(LuaRequire, AMissingModuleSaysWhereItLookedAndTheGameGoesOn) {
    GameFolder game;
    game.scene(std::string(kShow) + R"LUA(
function init()
  local ok, message = pcall(require, "nosuch")
  show("protected", ok)
  print(message)
  gameObject.new():addComponent("lua", "user.lua")
end
)LUA");
    // An unprotected require fails its callback only; the script runs on in later frames.
    game.component("user.lua", R"LUA(
frame = 0
function update()
  frame = frame + 1
  if frame == 1 then require "alsomissing" end
  if frame == 3 then print("still running") util.exitGame() end
end
)LUA");
    EngineRun run = runScene(game);
    expectLines(run, {"protected: false", "module 'nosuch' not found:", "\tno file 'lua/nosuch.lua'",
                      "\tno file 'lua/nosuch/init.lua'", "Lua error: 2", "In \"update\" of object \"NewObject\", script \"user.lua\"",
                      "still running"});
    // The game's own files are the first files named, right after the preload table.
    EXPECT_NE(run.out.find("\tno field package.preload['nosuch']\n\tno file 'lua/nosuch.lua'\n\tno file "
                           "'lua/nosuch/init.lua'\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("module 'alsomissing' not found:\n\tno field package.preload['alsomissing']\n\tno file "
                           "'lua/alsomissing.lua'\n"),
              std::string::npos)
        << run.out;
}
