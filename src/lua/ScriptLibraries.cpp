// The script libraries "gameObject"/"test", "time", "audio", "keys" and "mouse".
#include "lua/ScriptLibraries.h"

#include <cmath>
#include <cstdint>
#include <iostream>

#include "input/DeviceInput.h"
#include "Game.h"
#include "GameObject.h"
#include "Input.h"
#include "Registry.h"
#include "Time.h"
#include "core/ScriptSounds.h"
#include "lua/Binding.h"

namespace orv {

namespace {

// ---- object statics ----------------------------------------------------------------------

// A new root object named "NewObject"; it joins the scene at the next registration phase.
// Arguments are ignored.
int newObject(lua_State* L) {
    auto* object = new GameObject(nullptr);
    object->setName("NewObject");
    pushObject(L, object);
    return 1;
}

// Three outcomes: with no usable text argument the call raises the argument error, with a name
// that matches nothing it returns nil, and with a match it returns the object. The flag `named`
// keeps the first two apart, since `found` is null in both.
int findObject(lua_State* L) {
    int count = 0;
    bool named = false;
    GameObject* found = nullptr;
    {
        // The inner block ends the lifetime of what lastString returned before argumentError runs.
        // A Lua error may leave through longjmp, which would skip the destructor of anything still
        // alive in this frame.
        auto name = lastString(L, count);
        if (name) {
            named = true;
            found = Registry::instance().findObject(*name);
        }
    }
    if (!named) return argumentError(L, "find", "an object name", count);
    if (found == nullptr)
        lua_pushnil(L);
    else
        pushObject(L, found);
    return 1;
}

int deleteAll(lua_State*) {
    std::cout << "Attempting to delete all game objects" << std::endl;
    // The soft form of destruction, where the object methods "delete" and "destroy" request the
    // hard one for a single object.
    Registry::instance().destroyAllSoft();
    return 0;
}

// The tables leave this file as bare pointers without a length, so the null pair at the end is
// what stops whoever walks them. New entries go before it.
const luaL_Reg kObjectStatics[] = {{"new", newObject}, {"find", findObject}, {"deleteAll", deleteAll}, {nullptr, nullptr}};

// ---- time ----------------------------------------------------------------------------------

int seconds(lua_State* L) {
    lua_pushnumber(L, secondsSinceStart());
    return 1;
}

int frameDelta(lua_State* L) {
    lua_pushnumber(L, deltaTime);
    return 1;
}

int fixedStepDelta(lua_State* L) {
    lua_pushnumber(L, fixedDelta());
    return 1;
}

// A negative scale or NaN is ignored; 0 freezes the simulated time of the fixed steps.
int setTimeScale(lua_State* L) {
    float scale = 0.0f;
    int found = takeNumbers(L, &scale, 1);
    if (found < 1) return argumentError(L, "settimescale", "a scale", found);
    // The test is written as what is accepted: NaN fails every ordered comparison and is dropped
    // together with the negatives. Turned round into an early return on `scale < 0`, it would let
    // NaN through into timeScale.
    if (scale >= 0.0f) timeScale = scale;
    return 0;
}

int getTimeScale(lua_State* L) {
    lua_pushnumber(L, timeScale);
    return 1;
}

const luaL_Reg kTime[] = {{"seconds", seconds},          {"deltaTime", frameDelta},
                          {"fixedDelta", fixedStepDelta}, {"settimescale", setTimeScale},
                          {"gettimescale", getTimeScale}, {nullptr, nullptr}};

// ---- audio ---------------------------------------------------------------------------------

// The file name is the last argument as text.
template <void (*Op)(const std::string&)>
int audioFileFunction(lua_State* L, const char* name) {
    // `Op` runs inside the block while the text is alive. Only the failing path falls out of the
    // block, so the text is already destroyed when the error is raised with `name` as the function
    // to blame.
    int found = 0;
    {
        auto file = lastString(L, found);
        if (file) {
            Op(*file);
            return 0;
        }
    }
    return argumentError(L, name, "a sound file name", found);
}

int audioBuffer(lua_State* L) { return audioFileFunction<preloadScriptSound>(L, "buffer"); }
int audioPlay(lua_State* L) { return audioFileFunction<playScriptSound>(L, "play"); }
int audioStream(lua_State* L) { return audioFileFunction<streamMusic>(L, "stream"); }
int audioStop(lua_State*) {
    stopMusic();
    return 0;
}

const luaL_Reg kAudio[] = {
    {"buffer", audioBuffer}, {"play", audioPlay}, {"stream", audioStream}, {"stop", audioStop}, {nullptr, nullptr}};

// ---- keys ----------------------------------------------------------------------------------

// A code outside the table (after the 8-bit reduction) is no key and reads as false.
template <const std::array<bool, kKeyCount + 1>& State>
int keyQuery(lua_State* L, const char* name) {
    double code = 0.0;  // truncated as read: 100.99999999 is key 100
    int found = takeNumbers(L, &code, 1);
    if (found < 1) return argumentError(L, name, "a key code", found);
    int key = keyCodeFromNumber(code);
    // The range test has to come first: a negative key cast to size_t would index far outside the
    // array. For example, 321 reduces to 65 and is looked up, while 200 reduces to -56 and reads
    // as false.
    lua_pushboolean(L, key >= 0 && key <= kAnyKey && State[static_cast<size_t>(key)]);
    return 1;
}

int keyPressed(lua_State* L) { return keyQuery<keyHeld>(L, "pressed"); }
int keyDown(lua_State* L) { return keyQuery<keyWentDown>(L, "down"); }
int keyUp(lua_State* L) { return keyQuery<keyWentUp>(L, "up"); }

template <const std::array<bool, kKeyCount + 1>& State>
int anyKey(lua_State* L) {
    // Takes no arguments and so cannot raise an argument error. The loop stops before index
    // kKeyCount, so the array's extra last entry has no part in the answer.
    bool any = false;
    for (int k = 0; k < kKeyCount; ++k) any = any || State[static_cast<size_t>(k)];
    lua_pushboolean(L, any);
    return 1;
}

// The "any" functions need no name for an error message, so their template instances already have
// the signature Lua expects and are listed without a wrapper.
const luaL_Reg kKeys[] = {{"pressed", keyPressed},
                          {"down", keyDown},
                          {"up", keyUp},
                          {"anyPressed", anyKey<keyHeld>},
                          {"anyDown", anyKey<keyWentDown>},
                          {"anyUp", anyKey<keyWentUp>},
                          {nullptr, nullptr}};

// ---- mouse ---------------------------------------------------------------------------------

template <const std::array<bool, 2>& State>
int buttonQuery(lua_State* L, const char* name) {
    double value = 0.0;  // truncated as read: 0.99999999 is the left button
    int found = takeNumbers(L, &value, 1);
    if (found < 1) return argumentError(L, name, "a button", found);
    int button = mouseButtonFromNumber(value);
    // The only negative result is -1, and the others are 0 and 1, so this single test keeps the
    // index inside the two-element array.
    lua_pushboolean(L, button >= 0 && State[static_cast<size_t>(button)]);
    return 1;
}

int buttonPressed(lua_State* L) { return buttonQuery<mouseHeld>(L, "buttonPressed"); }
int buttonDown(lua_State* L) { return buttonQuery<mouseWentDown>(L, "buttonDown"); }
int buttonUp(lua_State* L) { return buttonQuery<mouseWentUp>(L, "buttonUp"); }

int pushPair(lua_State* L, int x, int y) {
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    return 2;
}

int position(lua_State* L) { return pushPair(L, mousePosition.x, mousePosition.y); }

int relativePosition(lua_State* L) {
    // The window's position is asked for on each call, while the mouse position is the stored one.
    // With the mouse at (500, 300) and the window at (100, 50) the script gets 400, 250.
    sf::Vector2i window = devices::windowPosition(Game::instance());
    return pushPair(L, mousePosition.x - window.x, mousePosition.y - window.y);
}

int delta(lua_State* L) {
    // Nothing is consumed by reading: calls made before the stored positions change again all
    // return the same difference.
    return pushPair(L, mousePosition.x - previousMousePosition.x, mousePosition.y - previousMousePosition.y);
}

int moved(lua_State* L) {
    lua_pushboolean(L, mousePosition != previousMousePosition);
    return 1;
}

int setLock(lua_State* L) {
    bool locked = false;
    int found = takeBools(L, &locked, 1);
    // A missing flag raises here, before the lock is touched.
    if (found < 1) return argumentError(L, "setLock", "a flag", found);
    setMouseLock(Game::instance(), locked);
    return 0;
}

int toggleLock(lua_State*) {
    toggleMouseLock(Game::instance());
    return 0;
}

int setGrab(lua_State* L) {
    bool grabbed = false;
    int found = takeBools(L, &grabbed, 1);
    if (found < 1) return argumentError(L, "setGrab", "a flag", found);
    setMouseGrab(Game::instance(), grabbed);
    return 0;
}

const luaL_Reg kMouse[] = {{"buttonPressed", buttonPressed},
                           {"buttonDown", buttonDown},
                           {"buttonUp", buttonUp},
                           {"position", position},
                           {"relativePosition", relativePosition},
                           {"delta", delta},
                           {"moved", moved},
                           {"setLock", setLock},
                           {"toggleLock", toggleLock},
                           {"setGrab", setGrab},
                           {nullptr, nullptr}};

// The low 8 bits of the value truncated toward zero, as an unsigned byte; -1 without an
// integer form. Works for any finite magnitude (no integer overflow).
int lowByte(double value) {
    // This must precede the arithmetic: fmod of an infinity is NaN, and converting NaN to int is
    // undefined.
    if (!std::isfinite(value)) return -1;
    double remainder = std::fmod(std::trunc(value), 256.0);  // in (-256, 256), sign of value
    // Shifts a negative remainder to the byte with the same low 8 bits: -1.5 truncates to -1 and
    // gives 255. A positive 300.7 gives 44 without the shift.
    if (remainder < 0) remainder += 256.0;
    return static_cast<int>(remainder);
}

}  // namespace

int keyCodeFromNumber(double value) {
    int byte = lowByte(value);
    if (byte < 0) return -1;
    // Reads the byte as signed, so 128 to 255 become -128 to -1. As 255 gives the same -1 as a
    // value without an integer form, callers treat every negative result as no key.
    return static_cast<int>(static_cast<std::int8_t>(static_cast<std::uint8_t>(byte)));
}

int mouseButtonFromNumber(double value) {
    int byte = lowByte(value);
    if (byte < 0) return -1;
    // Every byte other than 0 is button 1: 2 gives 1, and so does -1 (byte 255), but 256 wraps to
    // byte 0 and gives button 0.
    return byte == 0 ? 0 : 1;
}

// The tables have internal linkage and static storage, so these accessors are the way to reach
// them and the pointers stay valid for the whole run.
const luaL_Reg* objectStatics() { return kObjectStatics; }
const luaL_Reg* timeLibrary() { return kTime; }
const luaL_Reg* audioLibrary() { return kAudio; }
const luaL_Reg* keyFunctions() { return kKeys; }
const luaL_Reg* mouseLibrary() { return kMouse; }

}  // namespace orv
