/*
 * Binds the static mesh and texture calls to two file-local caches, each set up with its own
 * directory key, fallback name and loader.
 */
#include "core/ResourceCache.h"

#include "core/Mesh.h"
#include "core/Texture.h"

namespace orv {

namespace {
// Built during static initialisation, before main, and alive for the whole run.
AssetCache<Mesh> meshes({"meshDir", "error.obj", "Error loading mesh: ", true, &Mesh::loadObj});
AssetCache<Texture> textures({"texDir", "error.dds", "Error loading Texture: ", false, &Texture::load});
}  // namespace

Mesh* ResourceCache::getMesh(std::string name) { return meshes.get(name); }
void ResourceCache::loadMesh(std::string name) { meshes.load(name); }
Texture* ResourceCache::getTexture(std::string name) { return textures.get(name); }
// Failure shows only as the printed line; the fallback is chosen later, in getTexture.
void ResourceCache::loadTexture(std::string name) { textures.load(name); }
AssetCache<Mesh>& ResourceCache::meshCache() { return meshes; }
// Returned by reference: a copy would share the entries but track the missing-fallback report
// separately.
AssetCache<Texture>& ResourceCache::textureCache() { return textures; }

}  // namespace orv
