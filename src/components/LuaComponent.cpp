#include "components/LuaComponent.h"

#include "GameObject.h"
#include "lua/UtilLibrary.h"

namespace orv {

std::map<lua_State*, LuaComponent*> _componentsByState;

LuaComponent::LuaComponent(const std::string& scriptName) : _luaScript("components/" + scriptName) {
    _componentsByState[_luaScript.state()] = this;
    _reference = _owner;
}

LuaComponent::~LuaComponent() { _componentsByState.erase(_luaScript.state()); }

LuaComponent* LuaComponent::fromState(lua_State* L) {
    auto it = _componentsByState.find(L);
    if (it != _componentsByState.end()) return it->second;
    // A coroutine runs on a thread of its own; its component is the one of the main state.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    it = _componentsByState.find(main);
    return it != _componentsByState.end() ? it->second : nullptr;
}

void LuaComponent::start() {
    _luaScript.registerLibrary(utilLibrary(), "util");
    _luaScript.callGlobal("start");
    _reference = _owner;
}

void LuaComponent::onDestroy() { _luaScript.callGlobal("ondestroy"); }

void LuaComponent::callWithObject(const std::string& name, GameObject* object) {
    lua_State* L = _luaScript.state();
    lua_getglobal(L, name.c_str());
    if (lua_isfunction(L, -1)) {
        LuaScript::pushHandle(L, object);
        int status = lua_pcall(L, 1, 1, 0);
        if (status != LUA_OK) {
            LuaScript::printCallError(L, status);
            lua_settop(L, 0);
        }
        return;
    }
    lua_settop(L, 0);
}

void LuaComponent::onCollisionStay(CollisionInfo*) {}
void LuaComponent::onCollisionEnter(CollisionInfo*) {}
void LuaComponent::onCollisionExit(CollisionInfo*) {}
void LuaComponent::onTriggerStay(CollisionInfo*) {}
void LuaComponent::onTriggerEnter(CollisionInfo*) {}
void LuaComponent::onTriggerExit(CollisionInfo*) {}
void LuaComponent::onCollision(CollisionInfo*) {}
void LuaComponent::onCollision(StaticBehaviour* other) { callWithObject("oncollision", other ? other->_owner : nullptr); }

bool LuaComponent::withinDistanceLimit() const {
    glm::vec3 d = _owner->getWorldPos() - _reference->getWorldPos();
    return d.x * d.x + d.y * d.y + d.z * d.z <= _distanceLimitSq;
}

void LuaComponent::update() {
    if (_owner == nullptr || _reference == nullptr) return;
    _luaScript.callGlobal("update");
}

void LuaComponent::fixedUpdate() {
    if (_owner == nullptr || _reference == nullptr || !withinDistanceLimit()) return;
    _luaScript.callGlobal("fixedupdate");
}

void LuaComponent::onRender() {
    if (_owner == nullptr || _reference == nullptr || !withinDistanceLimit()) return;
    _luaScript.callGlobal("onrender");
}

}  // namespace orv
