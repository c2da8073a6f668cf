#pragma once
// The icon a bundled game gets when its folder has no icon.png of its own.
#include <string>

namespace orv {

// Writes a 64 x 64 PNG to `path`; false when it cannot be written. The icon is drawn here rather
// than shipped with the template, so games made before there was one, and games that deleted
// theirs, get it too: a lit crate on a dark floor, the scene every new game starts with.
bool writeDefaultIcon(const std::string& path);

}  // namespace orv
