#pragma once
// Where the system keeps a plain sans-serif font, for texts whose game has no font of its own.
#include <string>

namespace orv::platform {

// A readable font file, or "" when none is found.
std::string systemSansFontFile();

}  // namespace orv::platform
