// Object methods of the audio subsystem: they act on the object's first SoundComponent.
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "GameObject.h"
#include "LuaScript.h"
#include "components/SoundComponent.h"
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

namespace {

// The standard text-to-float conversion; false for text that does not start with a number.
bool parseFloat(const std::string& text, float& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    float parsed = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE) return false;
    value = parsed;
    return true;
}

}  // namespace

// "playSound": plays from the start at full level. Arguments are read and ignored.
int luaPlaySound(lua_State* L) {
    GameObject* self = checkSelf(L);
    LuaScript::readStrings(L);
    if (auto* sound = self->getComponent<SoundComponent>()) {
        sound->play();
    } else {
        std::cout << "ATTEMPTED TO PLAY A SOUND THAT DOES NOT EXIST " << std::endl;
    }
    return 0;
}

// "isPlaying": true while the source plays (also while faded to silence); false without a sound.
int luaIsPlaying(lua_State* L) {
    GameObject* self = checkSelf(L);
    auto* sound = self->getComponent<SoundComponent>();
    lua_pushboolean(L, sound != nullptr && sound->isPlaying());
    return 1;
}

// "setSound" (file name [, rolloff]): gives the object's sound component another sound, creating
// the component when the object has none. The sound stays stopped.
int luaSetSound(lua_State* L) {
    GameObject* self = checkSelf(L);
    bool missingName = false;
    {
        // The Lua error for a missing name is raised after this block: it unwinds with longjmp,
        // which would skip the destructors of the strings read here.
        std::vector<std::string> args = LuaScript::readStrings(L);  // last argument first
        if (args.empty()) {
            missingName = true;
        } else {
            const std::string& name = args.size() >= 2 ? args[1] : args[0];
            float rolloff = 1.0f;
            bool hasRolloff = false;
            if (args.size() >= 2) {
                hasRolloff = parseFloat(args[0], rolloff);
                // A rolloff that is not a number is left out; the sound is still set.
                if (!hasRolloff)
                    std::cout << "setSound: rolloff \"" << args[0] << "\" is not a number, ignored" << std::endl;
            }
            if (auto* sound = self->getComponent<SoundComponent>()) {
                if (hasRolloff) sound->setRolloff(rolloff);
                sound->setSound(name);
            } else {
                auto* created = new SoundComponent(name);
                if (hasRolloff) created->setRolloff(rolloff);
                self->addComponent(created);
            }
        }
    }
    if (missingName) return luaL_error(L, "setSound needs a sound file name");
    return 0;
}

// "stopSound" ([seconds]): fades out over the seconds, 0.1 by default; the source keeps playing.
int luaStopSound(lua_State* L) {
    GameObject* self = checkSelf(L);
    std::vector<lua_Number> args = LuaScript::readNumbers(L);
    if (auto* sound = self->getComponent<SoundComponent>()) {
        sound->fadeOut(args.empty() ? 0.1f : static_cast<float>(args[0]));
    } else {
        std::cout << "ATTEMPTED TO STOP A SOUND THAT DOES NOT EXIST " << std::endl;
    }
    return 0;
}

// "setVolume" ([volume]): sets the volume; without an argument it fades out over 0.1 seconds.
int luaSetVolume(lua_State* L) {
    GameObject* self = checkSelf(L);
    std::vector<lua_Number> args = LuaScript::readNumbers(L);
    if (auto* sound = self->getComponent<SoundComponent>()) {
        if (args.empty())
            sound->fadeOut(0.1f);
        else
            sound->setVolume(static_cast<float>(args[0]));
    } else {
        std::cout << "ATTEMPTED TO CHANGE VOLUME ON A NON-EXISTANT SOUND " << std::endl;
    }
    return 0;
}

}  // namespace orv
