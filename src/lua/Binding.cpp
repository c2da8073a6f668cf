#include "lua/Binding.h"

#include <cstdint>

#include "GameObject.h"
#include "components/LuaComponent.h"

namespace orv {

LuaComponent* callingComponent(lua_State* L) { return LuaComponent::fromState(L); }

GameObject* checkSelf(lua_State* L) {
    void* raw = luaL_checkudata(L, 1, "orv.gameObject");
    auto handle = reinterpret_cast<std::uintptr_t>(raw);
    if (handle == 0) luaL_argerror(L, 1, "orv.gameObject expected, got nullobject");
    GameObject* object = GameObject::fromHandle(handle);
    if (object == nullptr) luaL_error(L, "object handle %p is stale: its object was deleted", raw);
    return object;
}

}  // namespace orv
