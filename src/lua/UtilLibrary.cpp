#include "lua/UtilLibrary.h"

#include <iostream>

#include "Game.h"

namespace orv {

namespace {

int raycast(lua_State*) {
    std::cout << "Raycast through Lua discontinued for now" << std::endl;
    return 0;
}

// Soft-destroys every root object and ends the loop once the current frame has finished.
int exitGame(lua_State*) {
    Game& game = Game::instance();
    game.registry().destroyAllSoft();
    game.stopRunning();
    return 0;
}

const luaL_Reg utilFunctions[] = {{"raycast", raycast}, {"exitGame", exitGame}, {nullptr, nullptr}};

}  // namespace

const luaL_Reg* utilLibrary() { return utilFunctions; }

}  // namespace orv
