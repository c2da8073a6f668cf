#pragma once
// The global functions the engine calls in scripts, by name. Every call site names its callback
// through these constants, and kEngineCallbacks lists them all, so that the reference in docs/
// can be checked against what the engine really calls: a new callback goes here first.
namespace orv::callbacks {

inline constexpr const char* kStart = "start";
inline constexpr const char* kUpdate = "update";
inline constexpr const char* kFixedUpdate = "fixedupdate";
inline constexpr const char* kOnRender = "onrender";
inline constexpr const char* kOnDestroy = "ondestroy";
inline constexpr const char* kInit = "init";  // the scene script only
inline constexpr const char* kOnCollisionEnter = "oncollisionenter";
inline constexpr const char* kOnCollisionStay = "oncollisionstay";
inline constexpr const char* kOnCollisionExit = "oncollisionexit";
inline constexpr const char* kOnTriggerEnter = "ontriggerenter";
inline constexpr const char* kOnTriggerStay = "ontriggerstay";
inline constexpr const char* kOnTriggerExit = "ontriggerexit";
inline constexpr const char* kOnMessage = "onmessage";
inline constexpr const char* kRaycastResult = "raycastresult";
inline constexpr const char* kOnRaycastHit = "onraycasthit";
inline constexpr const char* kOnPoseChange = "onposechange";

inline constexpr const char* kEngineCallbacks[] = {
    kStart,           kUpdate,          kFixedUpdate,    kOnRender,       kOnDestroy,     kInit,
    kOnCollisionEnter, kOnCollisionStay, kOnCollisionExit, kOnTriggerEnter, kOnTriggerStay, kOnTriggerExit,
    kOnMessage,       kRaycastResult,   kOnRaycastHit,   kOnPoseChange,
};

}  // namespace orv::callbacks
