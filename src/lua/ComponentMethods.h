#pragma once
// Object methods that reach one of the object's components. Each lives with the subsystem that
// owns the component; the object method table registers them among the others.
#include <lua.hpp>

namespace orv {

// Physics (first AbstractCollider): "setTrigger" (flag), "addForce" (x, y, z), "setForce" (x, y, z).
int luaSetTrigger(lua_State* L);
int luaAddForce(lua_State* L);
int luaSetForce(lua_State* L);

// Sound (first SoundComponent): "playSound", "isPlaying", "setSound" (name [, rolloff]),
// "stopSound" ([fade seconds]), "setVolume" ([volume]).
int luaPlaySound(lua_State* L);
int luaIsPlaying(lua_State* L);
int luaSetSound(lua_State* L);
int luaStopSound(lua_State* L);
int luaSetVolume(lua_State* L);

// Fluorescent material of the first MeshComponent: "setFluorReaction" (value),
// "setFluorEmission" (red, green, blue, strength).
int luaSetFluorReaction(lua_State* L);
int luaSetFluorEmission(lua_State* L);

// Text (first TextComponent, created when missing): "setText" (text).
int luaSetText(lua_State* L);

// Component factory: "addComponent" (type name, values...), "removeComponent" (type name).
int luaAddComponent(lua_State* L);
int luaRemoveComponent(lua_State* L);

}  // namespace orv
