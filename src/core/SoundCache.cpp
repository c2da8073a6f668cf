#include "core/ResourceCache.h"

namespace orv {

// Placeholder until the sound cache lands.
Sound* ResourceCache::getSound(std::string) { return nullptr; }

}  // namespace orv
