#include "core/ResourceCache.h"

namespace orv {

// Placeholders until the caches land.
Mesh* ResourceCache::getMesh(std::string) { return nullptr; }
Texture* ResourceCache::getTexture(std::string) { return nullptr; }

}  // namespace orv
