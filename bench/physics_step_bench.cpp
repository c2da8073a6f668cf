// One fixed step of the engine's physics (Bullet's step, the copy of the manifolds, stay events to
// components with empty handlers, pair bookkeeping, enter/exit) against a bare stepSimulation of an
// identical world. 1 000 boxes rest on a floor, each in contact with it every step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "GameObject.h"
#include "Registry.h"
#include "Time.h"
#include "components/BoxCollider.h"
#include "core/PhysicsWorld.h"

using namespace orv;

namespace {

constexpr int kSide = 32;  // 32 x 32 = 1 024 boxes (about 1 000)
constexpr float kSpacing = 1.5f;

float gridX(int i) { return (static_cast<float>(i % kSide) - kSide / 2) * kSpacing; }
float gridZ(int i) { return (static_cast<float>(i / kSide) - kSide / 2) * kSpacing; }

// A component that receives every event and does nothing with it.
struct Listener : DynamicBehaviour {
    void start() override {}
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}
};

void BM_StepPhysics(benchmark::State& state) {
    createPhysicsWorld();
    timeScale = 1.0f;
    std::vector<GameObject*> objects;
    auto* floor = new GameObject();
    // The floor is 1 high and centred at -0.5, so its top is at y = 0, where the boxes centred at
    // 0.5 have their undersides.
    floor->setPos(0, -0.5f, 0);
    floor->addComponent(new BoxCollider(0.0f, 100, 1, 100));
    objects.push_back(floor);
    for (int i = 0; i < kSide * kSide; ++i) {
        auto* o = new GameObject();
        o->setPos(gridX(i), 0.5f, gridZ(i));
        o->addComponent(new BoxCollider(1.0f, 1, 1, 1));
        o->addComponent(new Listener());
        objects.push_back(o);
    }
    Registry::instance().registerAndStart();
    for (int i = 0; i < 60; ++i) {  // settle
        // No game loop runs here, so the step counter is advanced by hand before each stepPhysics
        // call.
        ++fixedStepCount;
        stepPhysics(kFixedStep);
    }
    for (auto _ : state) {
        ++fixedStepCount;
        stepPhysics(kFixedStep);
    }
    // Read before the teardown empties the world. The baseline reports the same counter, so equal
    // values show that both worlds carry the same contact load.
    state.counters["manifolds"] = physicsWorld->getDispatcher()->getNumManifolds();
    for (GameObject* o : objects) Registry::instance().destroy(o, true);
    Registry::instance().processDeletion();
    ++fixedStepCount;
    stepPhysics(kFixedStep);
}
BENCHMARK(BM_StepPhysics)->Unit(benchmark::kMicrosecond);

// Baseline: the same world built directly with Bullet, stepped with stepSimulation alone.
void BM_BareStepSimulation(benchmark::State& state) {
    // The world keeps pointers to these four objects, so they are declared before it and destroyed
    // after it.
    btDefaultCollisionConstructionInfo info;
    btDefaultCollisionConfiguration configuration(info);
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -30, 0));

    // Bodies point to their motion states and shapes. Declared last, they are destroyed first,
    // while both still exist.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto addBox = [&](float mass, btVector3 half, btVector3 at, float friction) {
        shapes.emplace_back(new btBoxShape(half));
        btVector3 inertia(0, 0, 0);
        // Bullet treats mass 0 as a static body, so the floor keeps zero inertia.
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)));
        btRigidBody::btRigidBodyConstructionInfo ci(mass, states.back().get(), shapes.back().get(), inertia);
        bodies.emplace_back(new btRigidBody(ci));
        btRigidBody* b = bodies.back().get();
        b->setRestitution(0.5f);
        b->setFriction(friction);
        b->setDamping(0.3f, 0.2f);
        // Resting boxes would otherwise fall asleep, and later steps would have less work to time.
        b->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b);
    };
    addBox(0.0f, btVector3(50, 0.5f, 50), btVector3(0, -0.5f, 0), 0.27f);
    for (int i = 0; i < kSide * kSide; ++i) addBox(1.0f, btVector3(0.5f, 0.5f, 0.5f), btVector3(gridX(i), 0.5f, gridZ(i)), 0.6f);
    // The elapsed time equals the substep length, so each call makes exactly one substep and the
    // limit of 10 is not reached.
    for (int i = 0; i < 60; ++i) world.stepSimulation(kFixedStep, 10, kFixedStep);
    for (auto _ : state) world.stepSimulation(kFixedStep, 10, kFixedStep);
    state.counters["manifolds"] = world.getDispatcher()->getNumManifolds();
    // The bodies are destroyed before the world, so they must leave it first.
    for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_BareStepSimulation)->Unit(benchmark::kMicrosecond);

}  // namespace
