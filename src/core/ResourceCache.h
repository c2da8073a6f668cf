#pragma once
// Meshes, textures and sounds by file name, each loaded once and shared; a name that cannot be
// loaded is answered with the fallback asset ("error.obj", "error.dds", "error.wav").
#include <iostream>
#include <map>
#include <string>

#include "Settings.h"

namespace orv {

class Mesh;
class Texture;
class Sound;

// One named cache of one kind of asset. The path of a name is the directory setting followed
// directly by the name. A name whose loading failed keeps a null entry, so it is tried (and
// reported) once; every request for it gets the fallback. The cache owns what it holds for the
// whole run: nothing is ever removed or destroyed (the GL and AL objects would outlive their
// contexts otherwise), and the map itself is never freed, so leak checkers still reach it.
template <class T>
class AssetCache {
public:
    using Loader = T* (*)(const std::string& path);

    struct Kind {
        const char* dirKey;        // settings key of the directory ("meshDir")
        const char* fallbackName;  // asset that stands in for failed names ("error.obj")
        const char* errorPrefix;   // first words of the error line ("Error loading mesh: ")
        bool errorShowsPath;       // error line names the full path (meshes) or the name alone
        Loader loader;             // full path -> new object, or null after its own messages
    };

    explicit AssetCache(Kind kind) : _kind(kind), _entries(new std::map<std::string, T*>) {}

    // Loads `name` unless an entry exists already (a null entry included).
    void load(const std::string& name) {
        if (_entries->count(name) != 0) return;
        std::string path = getSetting(_kind.dirKey) + name;
        T* object = _kind.loader(path);
        if (object) {
            _entries->emplace(name, object);
        } else {
            std::cout << _kind.errorPrefix << (_kind.errorShowsPath ? path : name) << std::endl;
        }
    }

    // The object for `name`, the fallback when it cannot be loaded, or null when even the
    // fallback cannot be loaded. A missing fallback is reported once per cache and never looked
    // up again through itself, so there is no endless recursion.
    T* get(const std::string& name) {
        load(name);
        T*& found = (*_entries)[name];  // leaves a null entry for a failed name
        if (found) return found;
        if (name == _kind.fallbackName) {
            if (!_fallbackReported) {
                _fallbackReported = true;
                std::cout << "Fallback asset is missing too: " << getSetting(_kind.dirKey) << name
                          << " (nothing is drawn or played in place of failed assets)" << std::endl;
            }
            return nullptr;
        }
        return get(_kind.fallbackName);
    }

    // Whether `name` has been requested before (failed names count).
    bool contains(const std::string& name) const { return _entries->count(name) != 0; }

    // The full path of a name.
    std::string pathOf(const std::string& name) const { return getSetting(_kind.dirKey) + name; }
    // Names asked for so far, loaded or failed: grows with every new name.
    std::size_t entryCount() const { return _entries->size(); }
    // Calls fn(name, object) for every name that loaded (failed names hold no object to renew).
    template <class Fn>
    void forEachLoaded(Fn&& fn) const {
        for (const auto& [name, object] : *_entries)
            if (object != nullptr) fn(name, object);
    }
    // Loads `name` again (--watch). On success `adopt(held, fresh)` moves the new contents into the
    // object every user already points at, so nobody has to be told of a new address, and the
    // fresh shell is freed; on failure the old object stays and the loader has said why.
    template <class Adopt>
    bool reload(const std::string& name, Adopt&& adopt) {
        auto it = _entries->find(name);
        if (it == _entries->end() || it->second == nullptr) return false;
        T* fresh = _kind.loader(pathOf(name));
        if (fresh == nullptr) return false;
        adopt(*it->second, *fresh);
        delete fresh;
        return true;
    }

private:
    Kind _kind;
    std::map<std::string, T*>* _entries;
    bool _fallbackReported = false;
};

class ResourceCache {
public:
    static Mesh* getMesh(std::string name);
    static Texture* getTexture(std::string name);
    static Sound* getSound(std::string name);

    // Load a name into its cache unless it was requested before (the first step of getMesh and
    // getTexture). The sound cache keeps its own loading step in SoundCache.cpp.
    static void loadMesh(std::string name);
    static void loadTexture(std::string name);

    // The caches themselves, for the live reload of --watch (tools/AssetWatcher).
    static AssetCache<Mesh>& meshCache();
    static AssetCache<Texture>& textureCache();
    static AssetCache<Sound>& soundCache();
};

}  // namespace orv
