// Object methods of the physics subsystem. Each reaches the object's first collider; an object
// without one makes the call do nothing (its arguments are not read then). A collider that has
// not started yet only stores the trigger flag and ignores forces.
#include "GameObject.h"
#include "components/AbstractCollider.h"
#include "lua/Binding.h"
#include "lua/ComponentMethods.h"

namespace orv {

namespace {

// The calls below raise Lua errors through longjmp: no object with a destructor lives in them.
int forceCall(lua_State* L, const char* name, bool replace) {
    AbstractCollider* collider = checkSelf(L)->getComponent<AbstractCollider>();
    if (collider == nullptr) return 0;
    float f[3];
    int found = takeNumbers(L, f, 3);
    if (found < 3) return argumentError(L, name, "3 numbers (x, y, z)", found);
    if (replace) {
        collider->setForce(f[0], f[1], f[2]);
    } else {
        collider->addForce(f[0], f[1], f[2]);
    }
    return 0;
}

}  // namespace

// "setTrigger" (flag)
int luaSetTrigger(lua_State* L) {
    AbstractCollider* collider = checkSelf(L)->getComponent<AbstractCollider>();
    if (collider == nullptr) return 0;
    bool flag = false;
    int found = takeBools(L, &flag, 1);
    if (found < 1) return argumentError(L, "setTrigger", "a flag", found);
    collider->setTrigger(flag);
    return 0;
}

// "addForce" (x, y, z)
int luaAddForce(lua_State* L) { return forceCall(L, "addForce", false); }
// "setForce" (x, y, z)
int luaSetForce(lua_State* L) { return forceCall(L, "setForce", true); }

}  // namespace orv
