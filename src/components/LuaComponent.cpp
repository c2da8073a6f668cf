#include "components/LuaComponent.h"

#include "GameObject.h"
#include "Input.h"
#include "components/AbstractCollider.h"
#include "components/CameraComponent.h"
#include "core/CollisionInfo.h"
#include "lua/CallbackNearMiss.h"
#include "lua/GamepadLibrary.h"
#include "lua/GlobalLookup.h"
#include "lua/ObjectMethods.h"
#include "lua/ScriptCallbacks.h"
#include "lua/ScriptLibraries.h"
#include "lua/UtilLibrary.h"
#include "tools/Profiler.h"
#include "tools/ScriptWatcher.h"


namespace orv {

std::map<lua_State*, LuaComponent*> _componentsByState;

namespace {

// In the order of LuaComponent::Callback.
constexpr const char* kCallbackNames[] = {callbacks::kStart, callbacks::kUpdate, callbacks::kFixedUpdate,
                                          callbacks::kOnRender, callbacks::kOnDestroy};
// The stack slot holding each callback's name (see LuaScript::kCallbackNameSlot), or 0.
constexpr int kCallbackNameSlots[] = {
    LuaScript::callbackNameSlot(kCallbackNames[0]), LuaScript::callbackNameSlot(kCallbackNames[1]),
    LuaScript::callbackNameSlot(kCallbackNames[2]), LuaScript::callbackNameSlot(kCallbackNames[3]),
    LuaScript::callbackNameSlot(kCallbackNames[4])};
static_assert(std::size(kCallbackNameSlots) == std::size(kCallbackNames));
// The profiler's span of each callback.
constexpr profiler::Span kCallbackSpans[] = {profiler::Span::ScriptOther, profiler::Span::ScriptUpdate,
                                             profiler::Span::ScriptFixedUpdate, profiler::Span::ScriptRender,
                                             profiler::Span::ScriptOther};

// The script's file name under "lua/", its stamp taken for --watch before the file is read.
std::string loadedScript(const std::string& scriptName) {
    ScriptWatcher::noteLoading(scriptName);
    return "components/" + scriptName;
}

}  // namespace

// Inlined: it opens every callback.
[[gnu::always_inline]] inline LuaComponent::Entry::Entry(LuaComponent& component) : _component(component) {
    lua_State* L = component._luaScript.state();
    _top = lua_gettop(L);
    if (component._callDepth == 0) {
        // Nothing of this state is running: leftovers beyond the bound can go, down to the
        // engine's slots, which stay.
        if (_top > kBottom + kStackBound) lua_settop(L, _top = kBottom);
        _base = kBottom;
    } else {
        _base = _top;
        _nested = true;
    }
    ++component._callDepth;
}

LuaComponent::LuaComponent(const std::string& scriptName)
    : _luaScript(loadedScript(scriptName)), _scriptName(scriptName) {
    _distanceLimitSq = FLT_MAX;
    // Below anything a callback leaves: the per-frame callbacks' names and the message handler
    // every callback's protected call names.
    LuaScript::installEngineSlots(_luaScript.state());
    _engineSlots = LuaScript::hasEngineSlots(_luaScript.state());
    _componentsByState[_luaScript.state()] = this;
    for (int i = 0; i < kCallbackCount; ++i) _callbackNameRefs[i] = internName(_luaScript.state(), kCallbackNames[i]);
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
    {
        Entry entry(*this);
        // The installs use raw access, so a script's metamethods (a strict mode on its global
        // table, a locked key table) are never asked. They still run protected: a memory error
        // while building the tables is reported like any script error.
        lua_State* L = _luaScript.state();
        int status = LuaScript::runProtected(L, installInterface, this, LUA_MULTRET);
        if (status != LUA_OK && status != LuaScript::kNoRoom) LuaScript::printCallError(L, status);
    }
    callCallback(kStart);
    // After "start", so that functions it defines are looked at too. Once per component.
    warnNearMissedCallbacks(_luaScript.state(), _scriptName);

    if (mainCamera != nullptr && mainCamera->_owner != nullptr) {
        _referenceKind = ReferenceKind::Object;
        _referenceHandle = mainCamera->_owner->handle();
    } else {
        _referenceKind = ReferenceKind::Owner;
    }
    _reference = reference();
}

int LuaComponent::installInterface(lua_State* L) {
    LuaComponent& self = *static_cast<LuaComponent*>(lua_touserdata(L, 1));
    LuaScript& script = self._luaScript;
    script.registerLibrary(objectStatics(), "test");
    script.registerClass("orv.gameObject", objectMethods());
    script.pushObject(self._owner);
    script.setGlobal("parent");
    script.pushObject(nullptr);
    script.setGlobal("nullobject");
    script.registerLibrary(timeLibrary(), "time");
    script.registerLibrary(objectStatics(), "gameObject");
    script.registerLibrary(audioLibrary(), "audio");
    script.registerClass("orv.keys", keyFunctions());

    // The key table: a "keys" table the script defined is extended, not replaced. Read and
    // filled raw, like every global the engine installs: a script's raising "__index" or
    // "__newindex" (on the globals or on its key table) must not cost it the rest of the interface.
    lua_pushglobaltable(L);
    lua_pushliteral(L, "keys");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, kKeyCount);
    }
    for (int code = 0; code < kKeyCount; ++code) {
        const std::string& name = keyNames[static_cast<size_t>(code)];
        lua_pushlstring(L, name.data(), name.size());
        lua_pushinteger(L, code);
        lua_rawset(L, -3);
    }
    script.setGlobalTable("keys", "orv.keys");

    script.registerLibrary(mouseLibrary(), "mouse");
    script.registerLibrary(utilLibrary(), "util");
    script.registerLibrary(gamepadLibrary(), "gamepad");
    // The metatables registerClass left stay on the script's stack, as they would without the
    // protected call (they show in the stack count of error blocks).
    return lua_gettop(L) - 1;
}

GameObject* LuaComponent::reference() {
    switch (_referenceKind) {
        case ReferenceKind::None:
            _reference = nullptr;
            break;
        case ReferenceKind::Owner:
            _reference = _owner;
            break;
        case ReferenceKind::Object:
            _reference = GameObject::fromHandle(_referenceHandle);
            if (_reference == nullptr) {
                // The camera's object was deleted: follow the camera that serves now, if any;
                // otherwise measure from the own object (the limit then suppresses nothing).
                if (mainCamera != nullptr && mainCamera->_owner != nullptr) {
                    _referenceHandle = mainCamera->_owner->handle();
                    _reference = mainCamera->_owner;
                } else {
                    _referenceKind = ReferenceKind::Owner;
                    _reference = _owner;
                }
            }
            break;
    }
    return _reference;
}

std::vector<std::string> LuaComponent::callGlobal(const std::string& name, const std::vector<std::string>& args) {
    profiler::Scope span(profiler::Span::ScriptOther, &_scriptName, name.c_str());
    Entry entry(*this);
    const CallSite site = callSite(name.c_str());
    std::vector<std::string> results = _luaScript.callGlobal(name, args, &site);
    // Inside a running call, whatever the call left belongs to nobody.
    if (entry.nested()) lua_settop(_luaScript.state(), entry.base());
    return results;
}

// Inlined into each lifecycle slot: one call less per callback.
[[gnu::always_inline]] inline void LuaComponent::callCallback(Callback callback) {
    // callGlobal without arguments and without collecting the drained values: this runs for
    // every script several times a frame.
    profiler::Scope span(kCallbackSpans[callback], &_scriptName, kCallbackNames[callback]);
    Entry entry(*this);
    lua_State* L = _luaScript.state();
    const int nameRef = _callbackNameRefs[callback];
    const int nameSlot = kCallbackNameSlots[callback];
    if (!entry.nested() && nameSlot != 0 && _engineSlots) {
        // The per-frame callbacks, with as few calls into Lua and as few memory reads as the
        // lookup allows: a raw read of the global table by the name's string, which the state
        // keeps for the engine (no string to find for it). A raw read finds what any read finds
        // when the name is there, metatable or not; only a name that is not there may have an
        // "__index" to ask, and then the general lookup below asks it. The global table stays
        // below the function during the call. Outside nested calls the stack holds at most
        // kStackBound values (see Entry), so the values pushed here fit without a check.
        if (lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS) == LUA_TTABLE) {
            lua_pushvalue(L, nameSlot);
            const int type = lua_rawget(L, -2);
            if (type == LUA_TFUNCTION) {
                const int status = lua_pcall(L, 0, 0, LuaScript::kMessageHandlerSlot);
                if (status == LUA_OK) {
                    lua_settop(L, entry.top());
                    // Trailing strings and numbers that earlier calls left go, as after any
                    // callback; usually the top holds the tables start left, or nothing.
                    const int top = entry.top() > kBottom ? lua_type(L, entry.top()) : LUA_TNONE;
                    if (top == LUA_TNUMBER || top == LUA_TSTRING) dropTrailingScalars(L);
                    return;
                }
                lua_remove(L, -2);  // the error block shows the stack as the call left it
                reportCallError(kCallbackNames[callback], status);
                dropTrailingScalars(L);
                return;
            }
            // Not a function: nothing to call, unless the name is not there and the table has
            // a metatable to ask.
            const bool ask = type == LUA_TNIL && lua_getmetatable(L, -2);
            lua_settop(L, entry.top());
            if (!ask) return;
        } else {
            lua_settop(L, entry.top());
        }
    }

    // Nested calls, start and ondestroy (once per component), a name that is not in the global
    // table while it has a metatable, a state without the engine's slots: the general lookup.
    int status = lookupGlobal(L, kCallbackNames[callback], nameRef, !entry.nested());
    if (status == kLookupNoRoom) return;
    if (status == LUA_OK) {
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            return;
        }
        status = lua_pcall(L, 0, 0, LuaScript::kMessageHandlerSlot);
    }
    if (status != LUA_OK) reportCallError(kCallbackNames[callback], status);
    dropTrailingScalars(L);
    if (entry.nested()) lua_settop(L, entry.base());
}

void LuaComponent::onDestroy() { callCallback(kOnDestroy); }

CallSite LuaComponent::callSite(const char* callback) const {
    return CallSite{callback, _owner != nullptr ? &_owner->getName() : nullptr, &_scriptName};
}

// Out of line and marked cold: the lifecycle callbacks inline their whole call path, and the
// error report must not weigh on it.
void LuaComponent::reportCallError(const char* callback, int status) {
    const CallSite site = callSite(callback);
    LuaScript::printCallError(_luaScript.state(), status, &site);
}

void LuaComponent::callWithObject(const std::string& name, GameObject* object) {
    profiler::Scope span(profiler::Span::ScriptOther, &_scriptName, name.c_str());
    Entry entry(*this);
    lua_State* L = _luaScript.state();
    if (!lua_checkstack(L, 3)) return;
    int found = lookupGlobal(L, name.c_str());
    if (found == kLookupNoRoom) return;
    if (found != LUA_OK) {
        LuaScript::printCallError(L, found);
        lua_settop(L, entry.base());
        return;
    }
    if (lua_isfunction(L, -1)) {
        LuaScript::pushHandle(L, object);
        int status = lua_pcall(L, 1, 1, LuaScript::kMessageHandlerSlot);
        if (status != LUA_OK) {
            const CallSite site = callSite(name.c_str());
            LuaScript::printCallError(L, status, &site);
            lua_settop(L, entry.base());
        } else if (entry.nested()) {
            lua_settop(L, entry.base());
        }
        return;
    }
    lua_settop(L, entry.base());
}

void LuaComponent::sendMessage(const std::string& text) {
    profiler::Scope span(profiler::Span::ScriptOther, &_scriptName, "onmessage");
    Entry entry(*this);
    lua_State* L = _luaScript.state();
    if (!lua_checkstack(L, 3)) return;
    // Not examined: the result or the error value (also "onmessage" missing, or a raising
    // "__index" of the globals) stays on the stack.
    if (lookupGlobal(L, callbacks::kOnMessage) == LUA_OK && LuaScript::pushTexts(L, {text})) lua_pcall(L, 1, 1, 0);
    if (entry.nested()) lua_settop(L, entry.base());
}

void LuaComponent::forwardCollision(const char* name, CollisionInfo* info) {
    GameObject* other = nullptr;
    if (info != nullptr && info->other != nullptr) other = info->other->_owner;
    callWithObject(name, other);
}

void LuaComponent::onCollisionStay(CollisionInfo* info) { forwardCollision(callbacks::kOnCollisionStay, info); }
void LuaComponent::onCollisionEnter(CollisionInfo* info) { forwardCollision(callbacks::kOnCollisionEnter, info); }
void LuaComponent::onCollisionExit(CollisionInfo* info) { forwardCollision(callbacks::kOnCollisionExit, info); }
void LuaComponent::onTriggerStay(CollisionInfo* info) { forwardCollision(callbacks::kOnTriggerStay, info); }
void LuaComponent::onTriggerEnter(CollisionInfo* info) { forwardCollision(callbacks::kOnTriggerEnter, info); }
void LuaComponent::onTriggerExit(CollisionInfo* info) { forwardCollision(callbacks::kOnTriggerExit, info); }
void LuaComponent::onCollision(CollisionInfo* info) { forwardCollision("oncollision", info); }
void LuaComponent::onCollision(StaticBehaviour* other) {
    callWithObject("oncollision", other != nullptr ? other->_owner : nullptr);
}

bool LuaComponent::withinDistanceLimit() {
    GameObject* ref = reference();
    if (ref == nullptr) return false;
    glm::vec3 d = _owner->getWorldPos() - ref->getWorldPos();
    return !(d.x * d.x + d.y * d.y + d.z * d.z > _distanceLimitSq);
}

void LuaComponent::update() {
    if (_owner == nullptr || reference() == nullptr) return;
    callCallback(kUpdate);
}

void LuaComponent::fixedUpdate() {
    if (_owner == nullptr || !withinDistanceLimit()) return;
    callCallback(kFixedUpdate);
}

void LuaComponent::onRender() {
    if (_owner == nullptr || !withinDistanceLimit()) return;
    callCallback(kOnRender);
}

}  // namespace orv
