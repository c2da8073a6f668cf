// Object methods: each identifies its object (argument 1), reads its trailing arguments with the
// readers (a method needing k values takes the last k) and calls one operation.
#include "lua/ObjectMethods.h"

#include <cmath>

#include "GameObject.h"
#include "Registry.h"
#include "components/LuaComponent.h"
#include "components/MeshComponent.h"
#include "core/Mesh.h"
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

namespace {

int pushVec3(lua_State* L, float x, float y, float z) {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, z);
    return 3;
}

int getParent(lua_State* L) {
    GameObject* self = checkSelf(L);
    GameObject* parent = self->getParent();
    if (parent == nullptr)
        lua_pushnil(L);
    else
        pushObject(L, parent);
    return 1;
}

// The children under the keys 0 .. n-1.
int getChildren(lua_State* L) {
    GameObject* self = checkSelf(L);
    lua_createtable(L, 0, static_cast<int>(self->_children.size()));
    lua_Integer key = 0;
    self->_children.walk([&](GameObject* child) {
        pushObject(L, child);
        lua_rawseti(L, -2, key++);
    });
    return 1;
}

// "delete" and "destroy": hard destruction, deferred to the next deletion phase.
int destroyObject(lua_State* L) {
    GameObject* self = checkSelf(L);
    Registry::instance().destroy(self, true);
    return 0;
}

int getName(lua_State* L) {
    GameObject* self = checkSelf(L);
    const std::string& name = self->getName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int setName(lua_State* L) {
    GameObject* self = checkSelf(L);
    int found = 0;
    {
        auto name = lastString(L, found);
        if (name) {
            self->setName(*name);
            return 0;
        }
    }
    return argumentError(L, "setName", "a name", found);
}

int getPos(lua_State* L) {
    glm::vec3 p = checkSelf(L)->getPos();
    return pushVec3(L, p.x, p.y, p.z);
}

int getWorldPos(lua_State* L) {
    glm::vec3 p = checkSelf(L)->getWorldPos();
    return pushVec3(L, p.x, p.y, p.z);
}

// The box, in world space and along the world's axes, around the mesh of the object's first mesh
// component, as of the last transform refresh (like getWorldPos): min x, y, z, max x, y, z. It
// follows the mesh the component draws now (a mannequin's pose, a reloaded file). An object
// without a mesh component gives nothing (nil), so a script can test for it.
int getBounds(lua_State* L) {
    GameObject* self = checkSelf(L);
    const auto* component = self->getComponent<MeshComponent>();
    if (component == nullptr || component->_mesh == nullptr) return 0;
    const Mesh::Box box = component->_mesh->placedBox(self->getWorldTransform());
    pushVec3(L, box.lo.x, box.lo.y, box.lo.z);
    return 3 + pushVec3(L, box.hi.x, box.hi.y, box.hi.z);
}

// Methods taking x, y, z.
template <void (GameObject::*Op)(float, float, float)>
int vec3Method(lua_State* L, const char* name) {
    GameObject* self = checkSelf(L);
    float v[3];
    int found = takeNumbers(L, v, 3);
    if (found < 3) return argumentError(L, name, "3 numbers (x, y, z)", found);
    (self->*Op)(v[0], v[1], v[2]);
    return 0;
}

// Methods taking four numbers (axis x, y, z and degrees, or w, x, y, z).
template <void (GameObject::*Op)(float, float, float, float)>
int vec4Method(lua_State* L, const char* name, const char* what) {
    GameObject* self = checkSelf(L);
    float v[4];
    int found = takeNumbers(L, v, 4);
    if (found < 4) return argumentError(L, name, what, found);
    (self->*Op)(v[0], v[1], v[2], v[3]);
    return 0;
}

int setPos(lua_State* L) { return vec3Method<&GameObject::setPos>(L, "setPos"); }
int setWorldPos(lua_State* L) { return vec3Method<&GameObject::setWorldPos>(L, "setWorldPos"); }
int lookAt(lua_State* L) { return vec3Method<&GameObject::lookAt>(L, "lookAt"); }

constexpr const char* kAxisAngle = "4 numbers (axis x, y, z, degrees)";
int rotate(lua_State* L) { return vec4Method<&GameObject::rotate>(L, "rotate", kAxisAngle); }
int setRotation(lua_State* L) { return vec4Method<&GameObject::setRotation>(L, "setRotation", kAxisAngle); }
int setWorldRotation(lua_State* L) {
    return vec4Method<&GameObject::setWorldRotation>(L, "setWorldRotation", kAxisAngle);
}
int setRotationQ(lua_State* L) {
    return vec4Method<&GameObject::setRotationQ>(L, "setRotationQ", "4 numbers (w, x, y, z)");
}

// The local scale per axis. A rotation write (setRotation, setWorldRotation, setRotationQ,
// lookAt) replaces the basis and with it the scale; rotate keeps it.
int getScale(lua_State* L) {
    glm::vec3 s = checkSelf(L)->getScale();
    return pushVec3(L, s.x, s.y, s.z);
}

// Zero, negative and non-finite scales are refused: a zero scale would make the matrix singular
// (every child's world write inverts it) and lose the axis for good, a negative one would turn
// the mesh inside out (its faces culled) and could not be read back by getScale.
int setScale(lua_State* L) {
    GameObject* self = checkSelf(L);
    float v[3];
    int found = takeNumbers(L, v, 3);
    if (found < 3) return argumentError(L, "setScale", "3 numbers (x, y, z)", found);
    for (float s : v)
        if (!(s > 0.0f) || !std::isfinite(s))
            return luaL_error(L, "setScale: each scale must be a number above 0, found %f, %f, %f",
                              static_cast<lua_Number>(v[0]), static_cast<lua_Number>(v[1]),
                              static_cast<lua_Number>(v[2]));
    self->setScale(v[0], v[1], v[2]);
    return 0;
}

int forward(lua_State* L) {
    glm::vec3 v = checkSelf(L)->forward();
    return pushVec3(L, v.x, v.y, v.z);
}

// The negated first column, each value computed as 0 minus the component (so a zero stays +0).
int right(lua_State* L) {
    const glm::mat4& world = checkSelf(L)->getWorldTransform();
    return pushVec3(L, 0.0f - world[0].x, 0.0f - world[0].y, 0.0f - world[0].z);
}

int up(lua_State* L) {
    glm::vec3 v = checkSelf(L)->up();
    return pushVec3(L, v.x, v.y, v.z);
}

// The new parent is the top value: an object handle gives that object; nullobject, nil or any
// other value gives no parent. Without an argument the top value is the object itself.
// A stale handle raises the stale-handle error rather than silently making a root.
int setParent(lua_State* L) {
    GameObject* self = checkSelf(L);
    GameObject* parent = optObject(L, -1);
    lua_pop(L, 1);
    self->setParent(parent);
    return 0;
}

int setActive(lua_State* L) {
    GameObject* self = checkSelf(L);
    bool flag = false;
    int found = takeBools(L, &flag, 1);
    if (found < 1) return argumentError(L, "setActive", "a flag", found);
    self->setActive(flag);
    return 0;
}

int isActive(lua_State* L) {
    lua_pushboolean(L, checkSelf(L)->isActive());
    return 1;
}

int setKeepOnSoftDestroy(lua_State* L) {
    GameObject* self = checkSelf(L);
    bool flag = false;
    int found = takeBools(L, &flag, 1);
    if (found < 1) return argumentError(L, "setKeepOnSoftDestroy", "a flag", found);
    self->setKeepOnSoftDestroy(flag);
    return 0;
}

// "onmessage" (text) in the object's first script; nothing is reported, whatever happens.
int sendMessage(lua_State* L) {
    GameObject* self = checkSelf(L);
    int found = 0;
    {
        auto text = lastString(L, found);
        if (text) {
            if (LuaComponent* target = self->getComponent<LuaComponent>()) target->sendMessage(*text);
            return 0;
        }
    }
    return argumentError(L, "sendMessage", "a message text", found);
}

// The named function of the object's first script, with the caller's own object; errors are
// reported by the call.
int callFunction(lua_State* L) {
    GameObject* self = checkSelf(L);
    LuaComponent* caller = callingComponent(L);
    int found = 0;
    {
        auto name = lastString(L, found);
        if (name) {
            StaticBehaviour* first =
                self->_components.findIf([](StaticBehaviour* c) { return dynamic_cast<LuaComponent*>(c) != nullptr; });
            if (first != nullptr)
                static_cast<LuaComponent*>(first)->callWithObject(*name, caller != nullptr ? caller->_owner : nullptr);
            return 0;
        }
    }
    return argumentError(L, "callFunction", "a function name", found);
}

// The limit belongs to the calling script, whichever object the method is called on.
int setDistanceLimit(lua_State* L) {
    checkSelf(L);
    float distance = 0.0f;
    int found = takeNumbers(L, &distance, 1);
    if (found < 1) return argumentError(L, "setDistanceLimit", "a distance", found);
    if (LuaComponent* caller = callingComponent(L)) caller->_distanceLimitSq = distance * distance;
    return 0;
}

const luaL_Reg kMethods[] = {
    {"getParent", getParent},
    {"getChildren", getChildren},
    {"addComponent", luaAddComponent},
    {"removeComponent", luaRemoveComponent},
    {"delete", destroyObject},
    {"destroy", destroyObject},
    {"getName", getName},
    {"setName", setName},
    {"getPos", getPos},
    {"getWorldPos", getWorldPos},
    {"getBounds", getBounds},
    {"setPos", setPos},
    {"setWorldPos", setWorldPos},
    {"rotate", rotate},
    {"setRotation", setRotation},
    {"setWorldRotation", setWorldRotation},
    {"setRotationQ", setRotationQ},
    {"lookAt", lookAt},
    {"forward", forward},
    {"right", right},
    {"up", up},
    {"setParent", setParent},
    {"setActive", setActive},
    {"isActive", isActive},
    {"setKeepOnSoftDestroy", setKeepOnSoftDestroy},
    {"setTrigger", luaSetTrigger},
    {"sendMessage", sendMessage},
    {"callFunction", callFunction},
    {"setText", luaSetText},
    {"setFluorReaction", luaSetFluorReaction},
    {"setFluorEmission", luaSetFluorEmission},
    {"playSound", luaPlaySound},
    {"isPlaying", luaIsPlaying},
    {"setSound", luaSetSound},
    {"stopSound", luaStopSound},
    {"setVolume", luaSetVolume},
    {"addForce", luaAddForce},
    {"setForce", luaSetForce},
    {"setDistanceLimit", setDistanceLimit},
    {"setScale", setScale},
    {"getScale", getScale},
    {nullptr, nullptr},
};

static_assert(sizeof(kMethods) / sizeof(kMethods[0]) == 42, "41 object methods and the terminator");

}  // namespace

const luaL_Reg* objectMethods() { return kMethods; }

}  // namespace orv
