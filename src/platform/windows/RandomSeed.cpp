#include "platform/RandomSeed.h"

#include <cstdlib>

namespace orv::platform {

// Lua built for Windows draws from rand().
void seedScriptRandom(unsigned seed) { std::srand(seed); }

}  // namespace orv::platform
