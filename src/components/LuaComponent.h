#pragma once
// A component whose behaviour is a Lua script from "lua/components/".
#include <cfloat>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DynamicBehaviour.h"
#include "LuaScript.h"

namespace orv {

class GameObject;

class LuaComponent : public DynamicBehaviour {
public:
    // Loads "lua/components/" + scriptName and runs its chunk now, before it is attached.
    explicit LuaComponent(const std::string& scriptName);
    ~LuaComponent() override;

    // Installs the libraries, the object methods and the globals, calls "start", then takes the
    // main camera's object (or its own) as the reference for the distance limit.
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
    // A successful call leaves its one result on the stack.
    void callWithObject(const std::string& name, GameObject* object);
    // Calls a global function with text arguments (lifecycle callbacks, the scene's "init").
    std::vector<std::string> callGlobal(const std::string& name, const std::vector<std::string>& args = {});
    // "onmessage" (text), in protected mode; the outcome is neither examined nor reported.
    void sendMessage(const std::string& text);
    LuaScript& script() { return _luaScript; }

    // The object whose distance to the owner is tested: null before start; after start the main
    // camera's object taken at start, or the owner. It is held by handle: when that object is
    // deleted, the reference moves to the current main camera's object, or else to the owner.
    GameObject* reference();

    // The component that owns a Lua state (or the main state of a coroutine); null if none.
    static LuaComponent* fromState(lua_State* L);

    // Values callbacks leave on the stack (object callback results, error values, the
    // metatables of start) are kept up to this count; past it the stack is emptied before the
    // next call from the engine, so a long run never piles them up.
    // The engine's slots at the bottom of the stack (the per-frame callbacks' names and the
    // message handler, see LuaScript::kEngineSlots) are not counted, and clearing keeps them: the
    // stack is emptied down to kBottom.
    static constexpr int kStackBound = 12;
    static constexpr int kBottom = LuaScript::kEngineSlots;
    static_assert(kBottom + kStackBound + 3 <= LUA_MINSTACK, "a callback lookup must fit without a stack check");

    LuaScript _luaScript;
    std::string _scriptName;  // as given, relative to "lua/components/" (for reloads and the inspector)
    float _distanceLimitSq = FLT_MAX;
    GameObject* _reference = nullptr;  // as last resolved by reference()

private:
    // Marks an engine call into this state. Calls can nest (a script calling "callFunction" on
    // its own object, a coroutine's engine call reaching its main state, a script removing its
    // own component): only the outermost one may clear the stack; nested ones restore the top
    // they found, so the frames of running functions are never touched.
    class Entry {
    public:
        explicit Entry(LuaComponent& component);
        ~Entry() { --_component._callDepth; }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // The stack top to go back to when the call must leave nothing behind.
        int base() const { return _base; }
        // Whether another engine call into this state is still running below this one.
        bool nested() const { return _nested; }
        // The stack top when the call began (after any clearing).
        int top() const { return _top; }

    private:
        LuaComponent& _component;
        int _base = 0;
        int _top = 0;
        bool _nested = false;
    };

    enum class ReferenceKind { None, Owner, Object };

    // A lifecycle callback without arguments: callGlobal's lookup, call, error block and drain.
    enum Callback { kStart, kUpdate, kFixedUpdate, kOnRender, kOnDestroy, kCallbackCount };
    void callCallback(Callback callback);
    // The body of start's protected call (argument 1: the component): the libraries, the object
    // methods, the globals "parent" and "nullobject" and the key table.
    static int installInterface(lua_State* L);
    bool withinDistanceLimit();
    // The callback, the owner's name and the script, for the line after an error block.
    CallSite callSite(const char* callback) const;
    // The error block of a failed call of this script, with its call site.
    [[gnu::cold, gnu::noinline]] void reportCallError(const char* callback, int status);
    void forwardCollision(const char* name, CollisionInfo* info);

    ReferenceKind _referenceKind = ReferenceKind::None;
    std::uintptr_t _referenceHandle = 0;
    int _callDepth = 0;
    bool _engineSlots = false;  // the state has every engine slot (LuaScript::installEngineSlots)
    // The callback names as Lua strings in the state's registry (see internName).
    int _callbackNameRefs[kCallbackCount];
};

// Lua state -> the script component that owns it.
extern std::map<lua_State*, LuaComponent*> _componentsByState;

}  // namespace orv
