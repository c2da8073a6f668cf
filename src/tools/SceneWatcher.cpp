#include "tools/SceneWatcher.h"

#include <iostream>
#include <lua.hpp>

#include "ErrorStrip.h"
#include "GameObject.h"
#include "LuaScript.h"
#include "Registry.h"
#include "components/LuaComponent.h"
#include "tools/FileStamps.h"

namespace orv::SceneWatcher {

namespace {

constexpr const char* kScenePath = "lua/scene.lua";
constexpr const char* kSettingsPath = "lua/settings.lua";

FileStamps stamps;
// The object carrying the new scene script while it waits for its registration and start; its
// "init" runs in the frame after the change, as at start-up.
GameObject* loader = nullptr;

// Whether the scene file compiles, with the load error printed when not: a broken save must not
// empty the scene. It is opened as at start-up, only once it is a readable regular file: a folder,
// a FIFO or a device put in its place is a load error, never read (reading a FIFO would block the
// frame loop).
bool sceneLoads() {
    lua_State* L = luaL_newstate();
    if (L == nullptr) return false;
    int status = LuaScript::loadFile(L, kScenePath);
    if (status != LUA_OK) LuaScript::printLoadError(L, status, kScenePath);
    lua_close(L);
    return status == LUA_OK;
}

void finishPendingLoad() {
    if (loader == nullptr) return;
    GameObject* pending = loader;
    loader = nullptr;
    // A script may have deleted every object (the loader too) before it started.
    if (!GameObject::isLive(pending)) return;
    if (auto* scene = pending->getComponent<LuaComponent>()) {
        scene->callGlobal("init");
        ErrorStrip::setSceneFailed(scene->script().chunkFailed() || scene->script().lastCallFailed());
    }
    Registry::instance().destroy(pending, true);
    std::cout << "Reloaded scene: scene.lua" << std::endl;
}

}  // namespace

void noteLoading() { stamps.note(kScenePath); }

void reloadChanged() {
    finishPendingLoad();
    if (stamps.changed(kSettingsPath))
        std::cout << "Changed settings: " << kSettingsPath << " takes effect at the next start" << std::endl;
    if (!stamps.changed(kScenePath) || !sceneLoads()) return;
    // As at start-up: the scene script in a component of a loader object ("../scene.lua" from the
    // component folder), "init" once it has started.
    Registry::instance().destroyAllSoft();
    // A new start: the errors of the scene that goes leave the window (new ones show again).
    ErrorStrip::dismiss();
    loader = new GameObject(nullptr);
    loader->addComponent(new LuaComponent("../scene.lua"));
}

}  // namespace orv::SceneWatcher
