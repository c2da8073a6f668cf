#include "core/ScriptSounds.h"

namespace orv {

// Placeholders until script sounds land.
void preloadScriptSound(const std::string&) {}
void playScriptSound(const std::string&) {}
void streamMusic(const std::string&) {}
void stopMusic() {}

}  // namespace orv
