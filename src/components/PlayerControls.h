#pragma once
// The player's start-up component: when it starts it removes the start screen, the object named
// "StartS" with its subtree. Moving the player is left to scripts and the player's collider.
#include "DynamicBehaviour.h"

namespace orv {

class PlayerControls : public DynamicBehaviour {
public:
    PlayerControls() = default;

    void start() override;
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}
};

}  // namespace orv
