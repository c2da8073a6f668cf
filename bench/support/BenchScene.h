#pragma once
// What the benchmarks that run the engine share: the small window they open, and started script
// components run from a temporary "lua/components/" folder. Header only: each benchmark is one
// source file.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game.h"
#include "GameObject.h"
#include "Registry.h"
#include "Settings.h"
#include "components/LuaComponent.h"

namespace orv::bench {

// The engine's window, opened on first use: 320 x 240 without vertical sync, so that a frame
// costs what the engine does rather than what the rasteriser fills or the display waits for.
inline Game& game() {
    static Game* instance = [] {
        setSetting("width", "320");
        setSetting("height", "240");
        setSetting("windowname", "bench");
        setSetting("vsync", "0");
        return &Game::instance();
    }();
    return *instance;
}

// `count` started script components, each on an object of its own, all running the script
// `source` saved as `fileName` in a temporary game folder, which is the working folder while
// they live. Everything is removed again at the end, and the working folder restored.
class ScriptFolder {
public:
    ScriptFolder(int count, const std::string& fileName, const std::string& source) {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "orv-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        _folder = tmpl;
        fs::create_directories(_folder / "lua" / "components");
        std::ofstream(_folder / "lua" / "components" / fileName) << source;
        _previous = fs::current_path();
        fs::current_path(_folder);
        for (int i = 0; i < count; ++i) {
            auto* object = new GameObject(nullptr);
            auto* component = new LuaComponent(fileName);
            object->addComponent(component);
            _objects.push_back(object);
            _components.push_back(component);
        }
        Registry::instance().registerAndStart();
    }
    ~ScriptFolder() {
        for (GameObject* object : _objects) Registry::instance().destroy(object, true);
        Registry::instance().processDeletion();
        std::filesystem::current_path(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    const std::vector<LuaComponent*>& components() const { return _components; }
    // The components' Lua states, in the same order (for the raw baselines).
    std::vector<lua_State*> states() const {
        std::vector<lua_State*> out;
        for (LuaComponent* component : _components) out.push_back(component->script().state());
        return out;
    }

private:
    std::filesystem::path _folder, _previous;
    std::vector<GameObject*> _objects;
    std::vector<LuaComponent*> _components;
};

// The thread's CPU time in seconds: what the ratio benchmarks compare, as other processes on a
// shared machine do not add to it.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

}  // namespace orv::bench
