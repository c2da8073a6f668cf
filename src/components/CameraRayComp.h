#pragma once
// For the player's camera: every fixed step a short ray straight ahead tells scripts what the
// player looks at, and the "FlashlightTarget" object glides to where the view meets the scene.
#include <cstdint>

#include "DynamicBehaviour.h"

namespace orv {

class GameObject;
class LuaComponent;

class CameraRayComp : public DynamicBehaviour {
public:
    CameraRayComp() = default;

    void start() override;
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override;
    void onRender() override {}

    LuaComponent* _script = nullptr;  // first script component of the own object
    GameObject* _target = nullptr;    // the "FlashlightTarget" object
    float _distance = 5.0f;           // smoothed distance ahead of the target

private:
    // The object looked up at start, as long as it has not been freed since; else null.
    GameObject* liveTarget() const;
    // The script looked up at start, as long as it is still on the own object; else null.
    LuaComponent* liveScript() const;
    std::uintptr_t _targetHandle = 0;
};

}  // namespace orv
