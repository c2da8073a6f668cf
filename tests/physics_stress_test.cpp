// Handlers that create and destroy objects and colliders while the events of a step are being
// dispatched, and pairs whose colliders were released. Meant for the sanitizer build: nothing
// freed may be touched and nothing may leak.
#include <random>

#include "physics_fixture.h"

using namespace physicstest;

namespace {

// Once a collider of a pair is released, the stale entry goes with a message, and the other
// pairs of the same step still get their events.
TEST_F(PhysicsTest, StaleEntriesDoNotHideOtherPairs) {
    // Two pairs touching for a while: (A1, B1) and (A2, B2); then (C, D) comes later.
    auto* a1 = object("A1", 0, 0, 0);
    auto* a2 = object("A2", 10, 0, 0);
    auto* ca1 = add(a1, new BoxCollider(0.0f, 1, 1, 1));
    auto* ca2 = add(a2, new BoxCollider(0.0f, 1, 1, 1));
    add(object("B1", 0, 0.9f, 0), new BoxCollider(0.05f, 1, 1, 1));
    add(object("B2", 10, 0.9f, 0), new BoxCollider(0.05f, 1, 1, 1));
    add(object("C", 20, 0, 0), new BoxCollider(0.0f, 1, 1, 1));
    auto* d = object("D", 20, 10, 0);
    add(d, new BoxCollider(0.05f, 1, 1, 1));
    logOn(d);
    step(3);
    ASSERT_EQ(CollisionTracker::instance().pairs().size(), 2u);
    d->setPos(20, 0.9f, 0);
    step(1);  // D's body is put there now and touches C in the next step
    a1->removeComponent(ca1);
    a2->removeComponent(ca2);
    log.clear();
    testing::internal::CaptureStdout();
    step(1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string message = "Found an old collision of colliders that do not exist any longer! Deleting..\n";
    EXPECT_EQ(out, message + message);
    EXPECT_EQ(eventsOf(fixedStepCount), (std::vector<std::string>{"D stay C", "D enter C"}));
    ASSERT_EQ(CollisionTracker::instance().pairs().size(), 1u);
}

// A collider freed while its pair entry lives on, and a new collider that gets the same address:
// the new one is not mistaken for the old one.
TEST_F(PhysicsTest, ReusedColliderAddressStartsANewPair) {
    auto* floor = object("Floor", 0, 0, 0);
    add(floor, new BoxCollider(0.0f, 10, 1, 10));
    auto* box = object("Box", 0, 0.95f, 0);
    auto* first = add(box, new BoxCollider(0.05f, 1, 1, 1));
    logOn(box);
    step(3);
    box->removeComponent(first);
    Registry::instance().processDeletion();  // frees it; the pair entry is still there
    auto* second = new BoxCollider(0.05f, 1, 1, 1);
    add(box, second);
    log.clear();
    testing::internal::CaptureStdout();
    step(3);
    testing::internal::GetCapturedStdout();
    int enters = 0;
    for (const std::string& e : log) enters += e.find(" enter ") != std::string::npos;
    EXPECT_EQ(enters, 1) << (second == first ? "same address" : "other address");
}

// What a handler may do to the scene, chosen at random per event.
struct Chaos : DynamicBehaviour {
    std::mt19937* rng;
    int* spawned;
    explicit Chaos(std::mt19937* r, int* s) : rng(r), spawned(s) {}
    void start() override {}
    void onDestroy() override {}
    void update() override {}
    void fixedUpdate() override {
        if (_owner->getWorldPos().y < -20.0f) Registry::instance().destroy(_owner, true);
    }
    void onRender() override {}

    void act(CollisionInfo* info) {
        GameObject* self = info->self->_owner;
        GameObject* other = info->other->_owner;
        switch ((*rng)() % 12) {
            case 0: Registry::instance().destroy(self, true); break;
            case 1:
                if (other != nullptr && other->getName() != "Floor") Registry::instance().destroy(other, true);
                break;
            case 2: self->removeComponent(info->self); break;  // own collider, released at once
            case 3:
                if (other != nullptr && other->getName() != "Floor") other->removeComponent(info->other);
                break;
            case 4: spawn(self->getWorldPos() + glm::vec3(0, 2, 0)); break;
            case 5: info->self->setTrigger(!info->self->_isTrigger); break;
            case 6: self->addComponent(new SphereCollider(1.0f, 0.3f)); break;  // a second collider
            case 7: info->self->setForce(0, 50, 0); break;
            default: break;
        }
    }
    void spawn(glm::vec3 at) {
        if (*spawned >= 4000) return;
        ++*spawned;
        auto* o = new GameObject();
        o->setName("Thing");
        o->setPos(at.x, at.y, at.z);
        switch ((*rng)() % 4) {
            case 0: o->addComponent(new BoxCollider(1.0f, 0.5f, 0.5f, 0.5f)); break;
            case 1: o->addComponent(new SphereCollider(1.0f, 0.3f)); break;
            case 2: o->addComponent(new CapsuleCollider(1.0f, 0.2f, 1.0f)); break;
            default: o->addComponent(new BoxCollider(0.05f, 0.5f, 0.5f, 0.5f)); break;
        }
        o->addComponent(new Chaos(rng, spawned));
        if ((*rng)() % 3 == 0) o->setParent(nullptr);
    }
    void onCollisionStay(CollisionInfo* i) override {
        if ((*rng)() % 8 == 0) act(i);
    }
    void onCollisionEnter(CollisionInfo* i) override { act(i); }
    void onCollisionExit(CollisionInfo* i) override { act(i); }
    void onTriggerStay(CollisionInfo* i) override {
        if ((*rng)() % 8 == 0) act(i);
    }
    void onTriggerEnter(CollisionInfo* i) override { act(i); }
    void onTriggerExit(CollisionInfo* i) override { act(i); }
};

TEST_F(PhysicsTest, HandlersChangingTheSceneDuringDispatch) {
    std::mt19937 rng(7);
    int spawned = 0;
    auto* floor = object("Floor", 0, 0, 0);
    add(floor, new BoxCollider(0.0f, 40, 1, 40));
    Chaos seeder(&rng, &spawned);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3000; ++i) {
        if (i % 4 == 0) {
            std::uniform_real_distribution<float> at(-15.0f, 15.0f);
            seeder.spawn({at(rng), 3.0f, at(rng)});
        }
        step(1);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_GT(spawned, 700);

    // Everything the tracker still knows belongs to a live object.
    int bodies = 0;
    Registry::instance().walkRoots([&bodies](GameObject* o) {
        for (StaticBehaviour* c : o->getComponents())
            if (auto* collider = dynamic_cast<AbstractCollider*>(c)) {
                EXPECT_TRUE(CollisionTracker::instance().isKnown(collider));
                ++bodies;
            }
    });
    EXPECT_EQ(physicsWorld->getNumCollisionObjects(), bodies);
}

}  // namespace
