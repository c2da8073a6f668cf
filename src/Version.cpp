#include "Version.h"

// Written by the build (CMakeLists.txt) from the changelog; only this file reads it, so a new
// version recompiles this file alone.
#include "OrvVersion.h"

namespace orv {

const char* engineVersion() { return ORV_VERSION; }

}  // namespace orv
