#pragma once
// A component whose behaviour is a Lua script from "lua/components/".
#include <cfloat>
#include <map>
#include <string>

#include "DynamicBehaviour.h"
#include "LuaScript.h"

namespace orv {

class GameObject;

class LuaComponent : public DynamicBehaviour {
public:
    // Loads "lua/components/" + scriptName and runs its chunk now, before it is attached.
    explicit LuaComponent(const std::string& scriptName);
    ~LuaComponent() override;

    void start() override;
    void onDestroy() override;
    void onCollisionStay(CollisionInfo* info) override;
    void onCollisionEnter(CollisionInfo* info) override;
    void onCollisionExit(CollisionInfo* info) override;
    void onTriggerStay(CollisionInfo* info) override;
    void onTriggerEnter(CollisionInfo* info) override;
    void onTriggerExit(CollisionInfo* info) override;
    void onCollision(CollisionInfo* info) override;
    void onCollision(StaticBehaviour* other) override;
    void update() override;
    void fixedUpdate() override;
    void onRender() override;

    // Calls a global function with one object argument; prints errors and then empties the stack.
    void callWithObject(const std::string& name, GameObject* object);
    std::vector<std::string> callGlobal(const std::string& name, const std::vector<std::string>& args = {}) {
        return _luaScript.callGlobal(name, args);
    }
    LuaScript& script() { return _luaScript; }

    // The component that owns a Lua state (or the main state of a coroutine); null if none.
    static LuaComponent* fromState(lua_State* L);

    LuaScript _luaScript;
    float _distanceLimitSq = FLT_MAX;
    GameObject* _reference = nullptr;

private:
    bool withinDistanceLimit() const;
};

// Lua state -> the script component that owns it.
extern std::map<lua_State*, LuaComponent*> _componentsByState;

}  // namespace orv
