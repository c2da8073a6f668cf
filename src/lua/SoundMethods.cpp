// Object methods of the audio subsystem.
#include <iostream>

#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

// Placeholders until sound components land: the object has no sound component.
int luaPlaySound(lua_State* L) {
    checkSelf(L);
    std::cout << "ATTEMPTED TO PLAY A SOUND THAT DOES NOT EXIST " << std::endl;
    return 0;
}
int luaIsPlaying(lua_State* L) {
    checkSelf(L);
    lua_pushboolean(L, 0);
    return 1;
}
int luaSetSound(lua_State* L) { checkSelf(L); return 0; }
int luaStopSound(lua_State* L) {
    checkSelf(L);
    std::cout << "ATTEMPTED TO STOP A SOUND THAT DOES NOT EXIST " << std::endl;
    return 0;
}
int luaSetVolume(lua_State* L) {
    checkSelf(L);
    std::cout << "ATTEMPTED TO CHANGE VOLUME ON A NON-EXISTANT SOUND " << std::endl;
    return 0;
}

}  // namespace orv
