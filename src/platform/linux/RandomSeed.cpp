/*
 * Seeds the C library's random() sequence; equal seeds repeat it.
 */
#include "platform/RandomSeed.h"

#include <cstdlib>

namespace orv::platform {

void seedScriptRandom(unsigned seed) { srandom(seed); }

}  // namespace orv::platform
