// Object methods that reach the fluorescent material of an object's first mesh component.
#include <cmath>
#include <vector>

#include "GameObject.h"
#include "LuaScript.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

namespace {
// The material the two methods act on; null (the call does nothing) when the object's first
// mesh component has no fluorescent material.
FluorescentMaterial* fluorescentTarget(GameObject* object) {
    auto* mesh = object->getComponent<MeshComponent>();
    if (mesh == nullptr) return nullptr;
    return dynamic_cast<FluorescentMaterial*>(mesh->_material);
}
}  // namespace

// "setFluorReaction" (value): the value truncated toward zero becomes "selectionMult".
int luaSetFluorReaction(lua_State* L) {
    GameObject* self = checkSelf(L);
    std::vector<lua_Number> values = LuaScript::readNumbers(L);  // last argument first
    FluorescentMaterial* material = fluorescentTarget(self);
    // Without a value there is nothing to set. Truncated before narrowing: 0.99999999 gives 0.
    if (material == nullptr || values.empty()) return 0;
    material->_selectionMult = static_cast<float>(std::trunc(values[0]));
    return 0;
}

// "setFluorEmission" (red, green, blue, strength): replaces the glow.
int luaSetFluorEmission(lua_State* L) {
    GameObject* self = checkSelf(L);
    std::vector<lua_Number> values = LuaScript::readNumbers(L);  // strength, blue, green, red
    FluorescentMaterial* material = fluorescentTarget(self);
    // Fewer than four numbers would leave the glow half-written: the call is ignored.
    if (material == nullptr || values.size() < 4) return 0;
    material->_glow = glm::vec4(float(values[3]), float(values[2]), float(values[1]), float(values[0]));
    return 0;
}

}  // namespace orv
