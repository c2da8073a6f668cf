// The sound cache: one Sound per file name under "sndDir", "error.wav" for names that fail.
#include "core/ResourceCache.h"
#include "core/Sound.h"

namespace orv {

namespace {
// Built during static initialisation, before main, and alive for the whole run.
AssetCache<Sound> sounds({"sndDir", "error.wav", "Error loading Sound: ", false, &loadSoundFile});
}  // namespace

Sound* ResourceCache::getSound(std::string name) { return sounds.get(name); }
AssetCache<Sound>& ResourceCache::soundCache() { return sounds; }

}  // namespace orv
