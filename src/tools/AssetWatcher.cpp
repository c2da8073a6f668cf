#include "tools/AssetWatcher.h"

#include <AL/al.h>
#include <GL/glew.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "Registry.h"
#include "Settings.h"
#include "components/MeshCollider.h"
#include "components/SoundComponent.h"
#include "core/AbstractMaterial.h"
#include "core/Mesh.h"
#include "core/ResourceCache.h"
#include "core/Sound.h"
#include "core/Texture.h"
#include "tools/FileStamps.h"

namespace orv::AssetWatcher {

namespace {

FileStamps stamps;
// Files are looked at ten times a second at most: enough for an author's save, and a scene with
// many assets does not pay for it in every frame.
constexpr std::chrono::milliseconds kLookEvery{100};
std::chrono::steady_clock::time_point lastLook{};
// How many names each cache held at the last look for new ones.
std::size_t knownTextures = 0, knownMeshes = 0, knownSounds = 0, knownPrograms = 0;

// Runs a loader with its chatter ("Loading ...", "Mesh loaded and buffered") held back: a reload
// says one line. The last line the loader said is returned, to explain a failure.
template <class Load>
bool quietly(Load&& load, std::string& said) {
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    bool ok = load();
    std::cout.rdbuf(previous);
    said = captured.str();
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    // The last thing said is the reason; what came before it is the loader's progress.
    if (auto newline = said.rfind('\n'); newline != std::string::npos) said.erase(0, newline + 1);
    return ok;
}

void report(const char* kind, const std::string& name, bool ok, const std::string& said) {
    if (ok) {
        std::cout << "Reloaded " << kind << ": " << name << std::endl;
        return;
    }
    std::cout << "Could not reload " << kind << " " << name << ", the old one stays"
              << (said.empty() ? std::string() : ": " + said) << std::endl;
}

// Every component of every registered object of type T.
template <class T, class Fn>
void forEachComponent(Fn&& fn) {
    Registry::instance()._allObjects.findIf([&](GameObject* object) {
        for (StaticBehaviour* c : object->getComponents())
            if (auto* typed = dynamic_cast<T*>(c)) fn(*typed);
        return false;
    });
}

void adoptTexture(Texture& held, Texture& fresh) {
    std::swap(held._id, fresh._id);
    std::swap(held._size, fresh._size);
    // The fresh shell now holds the old GL texture, which its destructor deletes.
}

void adoptMesh(Mesh& held, Mesh& fresh) {
    std::swap(held._vertices, fresh._vertices);
    std::swap(held._normals, fresh._normals);
    std::swap(held._tangents, fresh._tangents);
    std::swap(held._uvs, fresh._uvs);
    std::swap(held._indices, fresh._indices);
    std::swap(held._boundingBox, fresh._boundingBox);
    unsigned* heldBuffers[] = {&held._indexBuffer, &held._vertexBuffer, &held._normalBuffer, &held._tangentBuffer,
                               &held._uvBuffer};
    unsigned* freshBuffers[] = {&fresh._indexBuffer, &fresh._vertexBuffer, &fresh._normalBuffer, &fresh._tangentBuffer,
                                &fresh._uvBuffer};
    for (int i = 0; i < 5; ++i) {
        std::swap(*heldBuffers[i], *freshBuffers[i]);
        // Meshes never free their buffers; the old ones are freed here, where nothing draws them.
        if (*freshBuffers[i] != 0) glDeleteBuffers(1, freshBuffers[i]);
        *freshBuffers[i] = 0;
    }
    // Colliders made from the mesh take its new triangles; their bodies stay, with their contacts.
    forEachComponent<MeshCollider>([&](MeshCollider& collider) {
        if (collider._sourceMesh == &held) collider.rebuildShape();
    });
}

void adoptSound(Sound& held, Sound& fresh) {
    // A buffer attached to a source cannot be deleted: the sources let go of it first and take
    // the new one, playing again if they were playing.
    std::vector<std::pair<SoundComponent*, bool>> users;
    forEachComponent<SoundComponent>([&](SoundComponent& component) {
        if (component._snd != &held || component._source == 0) return;
        ALint state = AL_STOPPED;
        alGetSourcei(component._source, AL_SOURCE_STATE, &state);
        alSourceStop(component._source);
        alSourcei(component._source, AL_BUFFER, 0);
        users.emplace_back(&component, state == AL_PLAYING);
    });
    std::swap(held._buffer, fresh._buffer);
    std::swap(held._format, fresh._format);
    std::swap(held._dataSize, fresh._dataSize);
    std::swap(held._frequency, fresh._frequency);
    if (fresh._buffer != 0) alDeleteBuffers(1, &fresh._buffer);
    fresh._buffer = 0;
    for (auto& [component, playing] : users) {
        alSourcei(component->_source, AL_BUFFER, static_cast<ALint>(held._buffer));
        if (playing) alSourcePlay(component->_source);
    }
}

// The cache's names whose files changed. A PNG name is loaded from its DDS counterpart when there
// is one, so both files are watched.
template <class T>
std::vector<std::string> changedNames(AssetCache<T>& cache, bool pngHasDds) {
    std::vector<std::string> names;
    cache.forEachLoaded([&](const std::string& name, T*) {
        std::string path = cache.pathOf(name);
        bool changed = stamps.changed(path);
        if (pngHasDds) {
            std::string dds = path;
            if (auto at = dds.find(".png"); at != std::string::npos) {
                dds.replace(at, 4, ".dds");
                changed = stamps.changed(dds) || changed;
            }
        }
        if (changed) names.push_back(name);
    });
    return names;
}

template <class T, class Adopt>
void reloadAll(AssetCache<T>& cache, const char* kind, bool pngHasDds, Adopt adopt) {
    for (const std::string& name : changedNames(cache, pngHasDds)) {
        std::string said;
        bool ok = quietly([&] { return cache.reload(name, adopt); }, said);
        report(kind, name, ok, said);
    }
}

void reloadShaders() {
    const std::string dir = getSetting("shaderDir");
    bool reloaded = false;
    for (const std::string& path : AbstractMaterial::shaderFiles()) {
        if (!stamps.changed(path)) continue;
        std::string name = path.rfind(dir, 0) == 0 ? path.substr(dir.size()) : path;
        // A refused program prints the driver's log itself.
        if (AbstractMaterial::rebuildProgramsReading(path)) {
            std::cout << "Reloaded shader: " << name << std::endl;
            reloaded = true;
        }
    }
    // A reloaded file may include files its program did not read before.
    if (reloaded)
        for (const std::string& path : AbstractMaterial::shaderFiles()) stamps.note(path);
}

// The stamp of a file must be taken as soon as its asset is loaded: taken at the next look, up to
// 100 ms later, a file saved in between would become the version "in use" and never reload.
template <class T>
void noteNewlyLoaded(AssetCache<T>& cache, std::size_t& known) {
    if (cache.entryCount() == known) return;
    known = cache.entryCount();
    cache.forEachLoaded([&](const std::string& name, T*) {
        std::string path = cache.pathOf(name);
        stamps.note(path);
        if (auto at = path.find(".png"); at != std::string::npos) stamps.note(path.replace(at, 4, ".dds"));
    });
}

}  // namespace

void reloadChanged() {
    noteNewlyLoaded(ResourceCache::textureCache(), knownTextures);
    noteNewlyLoaded(ResourceCache::meshCache(), knownMeshes);
    noteNewlyLoaded(ResourceCache::soundCache(), knownSounds);
    // A reload reads the files its program was built from; a new program may bring new ones
    // (noting a known file changes nothing).
    if (AbstractMaterial::builtProgramCount() != knownPrograms) {
        knownPrograms = AbstractMaterial::builtProgramCount();
        for (const std::string& path : AbstractMaterial::shaderFiles()) stamps.note(path);
    }
    auto now = std::chrono::steady_clock::now();
    if (now - lastLook < kLookEvery) return;
    lastLook = now;
    reloadShaders();
    reloadAll(ResourceCache::textureCache(), "texture", true, adoptTexture);
    reloadAll(ResourceCache::meshCache(), "mesh", false, adoptMesh);
    reloadAll(ResourceCache::soundCache(), "sound", false, adoptSound);
}

}  // namespace orv::AssetWatcher
