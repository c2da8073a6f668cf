#include "lua/UtilLibrary.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "input/DeviceInput.h"
#include "Game.h"
#include "components/TextComponent.h"
#include "core/RenderScale.h"
#include "lua/Binding.h"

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

// Whether the window has the keyboard focus (input is sampled only then).
int hasFocus(lua_State* L) {
    lua_pushboolean(L, devices::windowFocus(Game::instance()));
    return 1;
}

// The size of the area texts and sprites are placed in: the window's size when it opened. Its
// picture is stretched over the window, so a text centred in it stays centred at any window size.
int screenSize(lua_State* L) {
    sf::Vector2f size = Game::instance().getView().getSize();
    lua_pushinteger(L, static_cast<lua_Integer>(size.x));
    lua_pushinteger(L, static_cast<lua_Integer>(size.y));
    return 2;
}

// textSize(text [, character size]): width, height, left and top of the text's bounds as a text
// component draws it (character size 50 by default, as the "text" component type makes it).
int textSize(lua_State* L) {
    int top = lua_gettop(L);
    int textIndex = top;
    unsigned characterSize = 50;
    if (top >= 2 && lua_type(L, top) == LUA_TNUMBER) {
        // Sizes outside what a font can draw are cut to 1 ... 500 pixels (NaN counts as 1).
        double wanted = lua_tonumber(L, top);
        characterSize = wanted >= 1.0 ? static_cast<unsigned>(std::min(wanted, 500.0)) : 1u;
        textIndex = top - 1;
    }
    int type = textIndex >= 1 ? lua_type(L, textIndex) : LUA_TNONE;
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return argumentError(L, "textSize", "a text", 0);
    sf::FloatRect bounds;
    {
        std::size_t length = 0;
        const char* bytes = lua_tolstring(L, textIndex, &length);
        bounds = TextComponent::measure(std::string(bytes, length), characterSize);
    }
    lua_pushnumber(L, bounds.width);
    lua_pushnumber(L, bounds.height);
    lua_pushnumber(L, bounds.left);
    lua_pushnumber(L, bounds.top);
    return 4;
}

// The render scale in use: the fraction of the window's width and height the 3D scene is drawn at
// (the setting "renderScale", or where the dynamic resolution has taken it).
int renderScaleInUse(lua_State* L) {
    lua_pushnumber(L, renderScale());
    return 1;
}

const luaL_Reg utilFunctions[] = {{"raycast", raycast},       {"exitGame", exitGame},
                                  {"hasFocus", hasFocus},     {"screenSize", screenSize},
                                  {"textSize", textSize},     {"renderScale", renderScaleInUse},
                                  {nullptr, nullptr}};

}  // namespace

const luaL_Reg* utilLibrary() { return utilFunctions; }

}  // namespace orv
