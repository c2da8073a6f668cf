#pragma once
// Sounds that belong to no object, played by scripts by file name, and the single music stream.
#include <string>

namespace orv {

void preloadScriptSound(const std::string& fileName);
void playScriptSound(const std::string& fileName);
void streamMusic(const std::string& fileName);
void stopMusic();

}  // namespace orv
