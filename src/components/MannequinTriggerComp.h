#pragma once
// The game's enemy: a mannequin that moves only while it is not lit and watched. Each frame it
// measures the light on it and whether it is in front of the player's camera; while both hold it
// freezes, and when it wakes after being seen it takes a new pose. Otherwise it hunts the player
// through its collider's body: towards the player when it sees them, else towards a remembered point.
// Waking in a new pose calls "onposechange" of the object's first script.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "DynamicBehaviour.h"

namespace orv {

class AbstractCollider;
class GameObject;
class Mesh;
class MeshComponent;
class SpecularMaterial;

class MannequinTriggerComp : public DynamicBehaviour {
public:
    MannequinTriggerComp() = default;

    void start() override;
    void onDestroy() override {}
    void update() override;
    void fixedUpdate() override {}
    void onRender() override {}

    // The light measure at a point over the records of the last render pass (every light counts,
    // cone or not).
    static float lightAt(const glm::vec3& point);

    std::vector<Mesh*> _poses;
    SpecularMaterial* _poseMaterial = nullptr;
    MeshComponent* _meshComponent = nullptr;
    bool _seen = false;
    bool _moving = false;
    bool _lastKnownUpdated = false;
    float _timer = 0.0f;
    int32_t _poseCount = 0;
    // The player is kept as a handle, not a pointer: the camera's object may be deleted.
    std::uintptr_t _player = 0;
    AbstractCollider* _collider = nullptr;
    glm::vec3 _lastKnown{0.0f};

private:
    bool _startCalled = false;  // start has run (it may still be waiting to set up)
    bool _started = false;      // set up: mesh, poses, player and collider taken
    bool setUp();
    // Rebinds the player and the collider; false while either is missing.
    bool ready();
    void hunt(const glm::vec3& o, const glm::vec3& p);
    void face(const glm::vec3& o, const glm::vec3& p);
    void announcePoseChange();
};

}  // namespace orv
