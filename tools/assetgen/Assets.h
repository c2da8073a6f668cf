#pragma once
// The three families of game assets; each writes its files under `root` (the game folder).
#include <string>

#include "Common.h"

namespace assetgen {

void makeMeshes(const std::string& root);
void makeTextures(const std::string& root);
void makeSounds(const std::string& root);

}  // namespace assetgen
