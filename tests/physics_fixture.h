#pragma once
// In-process physics without a window: objects with colliders in the process-wide world, the
// registry phases driven by hand in the frame loop's order, and a component that logs events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameObject.h"
#include "Registry.h"
#include "Time.h"
#include "components/AbstractCollider.h"
#include "components/BoxCollider.h"
#include "components/CapsuleCollider.h"
#include "components/MeshCollider.h"
#include "components/SphereCollider.h"
#include "core/CollisionInfo.h"
#include "core/CollisionTracker.h"
#include "core/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace physicstest {

using namespace orv;

inline std::string nameOf(AbstractCollider* c) {
    return c != nullptr && c->_owner != nullptr ? c->_owner->getName() : std::string("?");
}

// Logs "<step> <receiver> <event> <other>" for every collision and trigger slot; an optional
// hook runs after each entry is logged (handlers that change the scene).
struct EventLog : DynamicBehaviour {
    std::vector<std::string>* log;
    std::string receiver;
    std::function<void(const char* event, CollisionInfo* info)> hook;

    EventLog(std::vector<std::string>* out, std::string name) : log(out), receiver(std::move(name)) {}
    void start() override {}
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}
    void record(const char* event, CollisionInfo* info) {
        log->push_back(std::to_string(fixedStepCount) + " " + receiver + " " + event + " " + nameOf(info->other));
        if (hook) hook(event, info);
    }
    void onCollisionStay(CollisionInfo* i) override { record("stay", i); }
    void onCollisionEnter(CollisionInfo* i) override { record("enter", i); }
    void onCollisionExit(CollisionInfo* i) override { record("exit", i); }
    void onTriggerStay(CollisionInfo* i) override { record("tstay", i); }
    void onTriggerEnter(CollisionInfo* i) override { record("tenter", i); }
    void onTriggerExit(CollisionInfo* i) override { record("texit", i); }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        createPhysicsWorld();
        timeScale = 1.0f;
    }
    void TearDown() override {
        Registry& reg = Registry::instance();
        reg.registerAndStart();
        reg.walkRoots([&reg](GameObject* o) { reg.destroy(o, true); });
        reg.processDeletion();
        // Drops the pair entries of the freed colliders so the next test starts clean.
        testing::internal::CaptureStdout();
        physicsStep();
        testing::internal::GetCapturedStdout();
        timeScale = 1.0f;
    }

    static GameObject* object(const std::string& name, float x, float y, float z, GameObject* parent = nullptr) {
        auto* o = new GameObject(parent);
        o->setName(name);
        o->setPos(x, y, z);
        return o;
    }
    template <class C>
    static C* add(GameObject* o, C* c) {
        o->addComponent(c);
        return c;
    }
    EventLog* logOn(GameObject* o, const std::string& receiver = "") {
        return add(o, new EventLog(&log, receiver.empty() ? o->getName() : receiver));
    }

    // The parts of one fixed step of the frame loop, so tests can act between them.
    static void physicsStep() {
        ++fixedStepCount;
        stepPhysics(timeScale * kFixedStep);
    }
    static void traverse() {
        Registry::instance().walkRoots([](GameObject* o) { o->fixedUpdate(); });
        Registry::instance().processDeletion();
    }
    static void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Registry::instance().registerAndStart();
            physicsStep();
            traverse();
        }
    }
    // Log entries of one step, without the step number.
    std::vector<std::string> eventsOf(uint32_t stepNumber) const {
        std::vector<std::string> out;
        std::string prefix = std::to_string(stepNumber) + " ";
        for (const std::string& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }

    std::vector<std::string> log;
};

inline glm::vec3 bodyPos(AbstractCollider* c) {
    const btVector3& o = c->_body->getWorldTransform().getOrigin();
    return {o.x(), o.y(), o.z()};
}

}  // namespace physicstest
