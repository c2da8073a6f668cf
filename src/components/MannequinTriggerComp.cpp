#include "components/MannequinTriggerComp.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <SFML/Window/Context.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GameObject.h"
#include "Time.h"
#include "components/AbstractCollider.h"
#include "components/CameraComponent.h"
#include "components/LuaComponent.h"
#include "components/MeshComponent.h"
#include "core/CollisionTracker.h"
#include "core/Lights.h"
#include "core/ResourceCache.h"
#include "core/SpecularMaterial.h"
#include "lua/ScriptCallbacks.h"

namespace orv {

namespace {

constexpr int kPoseCount = 11;

// The C library's generator, never seeded: every run plays the same sequence. Its range is
// taken as 0 ... 32767 (glibc's rand goes up to 2^31 - 1, which would make r far larger than 1).
float random01() { return static_cast<float>(std::rand() % 32768) / 32767.0f; }

std::string poseName(int i) { return "Mannequin/Mannequin_" + std::to_string(i) + ".obj"; }

}  // namespace

float MannequinTriggerComp::lightAt(const glm::vec3& point) {
    float total = 0.0f;
    for (int32_t j = 0; j < lightsInBlock(); ++j) total += lightReach(lightBlockData[j], point);
    return total;
}

void MannequinTriggerComp::start() {
    _startCalled = true;
    setUp();
}

// The set-up needs a main camera (its object is the player) and, for its mesh and material, a
// current GL context: without them the mannequin waits, doing nothing, and sets itself up as soon
// as both exist.
bool MannequinTriggerComp::setUp() {
    if (_started) return true;
    if (_owner == nullptr || mainCamera == nullptr || mainCamera->_owner == nullptr) return false;
    if (sf::Context::getActiveContextId() == 0) return false;
    _poseMaterial = new SpecularMaterial("Mannequin/Diffuse.dds", "Mannequin/Specular.dds", "Mannequin/Normal.dds", 0);
    _meshComponent = new MeshComponent(poseName(1), _poseMaterial);
    _owner->addComponent(_meshComponent);
    _poseCount = kPoseCount;
    _poses.assign(kPoseCount, nullptr);
    for (int i = 1; i <= kPoseCount; ++i) _poses[i - 1] = ResourceCache::getMesh(poseName(i));
    _player = mainCamera->_owner->handle();
    _collider = _owner->getComponent<AbstractCollider>();
    _lastKnown = _owner->getWorldPos();
    _started = true;
    return true;
}

bool MannequinTriggerComp::ready() {
    // An update that comes before start (the component was added to an object that is already
    // active, and the object's update traversal reached it before the start phase) does nothing.
    if (!_startCalled || _owner == nullptr || !setUp()) return false;
    // Without a main camera or a collider with a body the mannequin waits until both exist; it
    // also follows a camera that was replaced and a collider that was swapped.
    if (GameObject::fromHandle(_player) == nullptr)
        _player = (mainCamera != nullptr && mainCamera->_owner != nullptr) ? mainCamera->_owner->handle() : 0;
    _collider = _owner->getComponent<AbstractCollider>();
    return GameObject::fromHandle(_player) != nullptr && _collider != nullptr && _collider->_body != nullptr;
}

void MannequinTriggerComp::update() {
    if (!ready()) return;
    GameObject* player = GameObject::fromHandle(_player);
    glm::vec3 o = _owner->getWorldPos();
    glm::vec3 p = player->getWorldPos();
    float light = lightAt(o);

    if (_moving) {
        hunt(o, p);
    } else {
        _collider->_body->setLinearVelocity(btVector3(0, 0, 0));
    }

    float facing = glm::dot(p - o, player->forward());
    bool closeAndLightlyLit = glm::length(p - o) < 3.0f && _moving && light < 0.7f;
    if (light > 0.0f && facing <= 0.1f && !closeAndLightlyLit) {
        _seen = true;
        _moving = false;
        _timer = random01() * 0.15f + 0.15f;
        return;
    }
    _timer -= deltaTime;
    if (_timer > 0.0f) return;
    bool newPose = _seen;
    if (_seen) {
        int index = static_cast<int>(static_cast<float>(_poseCount - 1) * random01() + 0.5f);
        index = std::clamp(index, 0, _poseCount - 1);
        // The mesh component may have been removed by a script; only a listed one is changed.
        if (_meshComponent != nullptr && _owner->_components.contains(_meshComponent) && _poses[index] != nullptr)
            _meshComponent->_mesh = _poses[index];
        _lastKnownUpdated = false;
    }
    _seen = false;
    _moving = true;
    if (newPose) announcePoseChange();
}

// Tells the object's first script (its "onposechange", with the mannequin's object) that the
// mannequin woke in a new pose, for the sound of it. Called last: the script may do anything.
void MannequinTriggerComp::announcePoseChange() {
    if (auto* script = _owner->getComponent<LuaComponent>()) script->callWithObject(callbacks::kOnPoseChange, _owner);
}

void MannequinTriggerComp::hunt(const glm::vec3& o, const glm::vec3& p) {
    glm::vec3 v = p - o;
    float d = glm::length(v);
    // At the player's own position there is no direction to look in, and nothing can stand
    // between the two: the mannequin counts as seeing the player.
    bool seesPlayer = true;
    if (d > 1e-6f) {
        RaycastResult r = CollisionTracker::instance().raycast(o + glm::vec3(0, 1, 0), v / d, d);
        seesPlayer = !r.hit || glm::length(r.point - p) < 1.5f;
    }
    glm::vec3 target = seesPlayer ? p : _lastKnown;
    glm::vec3 toTarget = target - o;
    float t = glm::length(toTarget);
    if (!seesPlayer && !_lastKnownUpdated) {
        _lastKnownUpdated = true;
        float b = random01() * 0.25f + 0.75f;
        _lastKnown = _lastKnown + (o - _lastKnown) * b;
    }
    if (t <= 1.0f) return;
    glm::vec2 flat(toTarget.x, toTarget.z);
    float flatLength = glm::length(flat);
    // Straight above or below the target there is no direction to walk: keep the last velocity.
    if (flatLength > 1e-6f) {
        glm::vec2 h = flat / flatLength;
        float s = std::clamp(seesPlayer ? 0.5f * t : 8.0f - 0.2f * t, 0.0f, 5.0f);
        float speed = s + 1.8f;
        _collider->_body->setLinearVelocity(btVector3(h.x * speed, 0.0f, h.y * speed));
    }
    face(o, p);
}

void MannequinTriggerComp::face(const glm::vec3& o, const glm::vec3& p) {
    glm::vec2 toPlayer(p.x - o.x, p.z - o.z);
    float length = glm::length(toPlayer);
    // The player straight above or below: no facing to turn to, keep the last one.
    if (!(length > 1e-6f)) return;
    float dx = toPlayer.x / length, dz = toPlayer.y / length;
    float yaw = std::acos(std::clamp(dz, -1.0f, 1.0f));
    if (!(std::fabs(dx - std::sin(yaw)) < 0.0001f && std::fabs(dz - std::cos(yaw)) < 0.0001f)) yaw = -yaw;
    btTransform transform = _collider->_body->getWorldTransform();
    transform.setBasis(btMatrix3x3(btQuaternion(btVector3(0, 1, 0), yaw)));
    _collider->_body->setWorldTransform(transform);
}

}  // namespace orv
