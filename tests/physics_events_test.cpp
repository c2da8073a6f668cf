// Collision and trigger events from real Bullet worlds: which slots fire in which step and order,
// pair identity, delivery to children, trigger kind fixed at first contact, the step length.
#include "physics_fixture.h"

using namespace physicstest;

namespace {

struct TouchCase {
    const char* name;
    bool trigger;
    const char *stay, *enter, *exit;
};

class TouchTest : public PhysicsTest, public ::testing::WithParamInterface<TouchCase> {};

// A static box and a light box that the test moves onto it for exactly one step.
TEST_P(TouchTest, TouchingInOneStepGivesStayThenEnterThenExitNextStep) {
    const TouchCase& tc = GetParam();
    GameObject* a = object("A", 0, 0, 0);
    GameObject* b = object("B", 0, 10, 0);
    auto* ca = add(a, new BoxCollider(0.0f, 1, 1, 1));
    add(b, new BoxCollider(0.05f, 1, 1, 1));
    if (tc.trigger) ca->setTrigger(true);  // before start: applied when the body is made
    logOn(a);
    logOn(b);
    uint32_t first = fixedStepCount + 1;
    step(3);
    Registry::instance().registerAndStart();
    physicsStep();
    b->setPos(0, 0.9f, 0);  // the light body follows its object in this step's traversal
    traverse();
    physicsStep();  // touching now
    uint32_t touch = fixedStepCount;
    b->setPos(0, 10, 0);
    traverse();
    step(2);

    for (uint32_t s = first; s < touch; ++s) EXPECT_TRUE(eventsOf(s).empty()) << s;
    std::vector<std::string> inTouch = eventsOf(touch);
    ASSERT_EQ(inTouch.size(), 4u) << ::testing::PrintToString(log);
    // The manifold decides who comes first; the enter events keep that order.
    bool aFirst = inTouch[0].rfind("A ", 0) == 0;
    std::string x = aFirst ? "A" : "B", y = aFirst ? "B" : "A";
    EXPECT_EQ(inTouch, (std::vector<std::string>{x + " " + tc.stay + " " + y, y + " " + tc.stay + " " + x,
                                                  x + " " + tc.enter + " " + y, y + " " + tc.enter + " " + x}));
    EXPECT_EQ(eventsOf(touch + 1),
              (std::vector<std::string>{x + " " + tc.exit + " " + y, y + " " + tc.exit + " " + x}));
    EXPECT_TRUE(eventsOf(touch + 2).empty());
    EXPECT_TRUE(CollisionTracker::instance().pairs().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TouchTest,
                         ::testing::Values(TouchCase{"collision", false, "stay", "enter", "exit"},
                                           TouchCase{"trigger", true, "tstay", "tenter", "texit"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sphere falls through a trigger box: trigger slots only, and it falls exactly like a twin
// sphere far away that touches nothing.
TEST_F(PhysicsTest, TriggerReportsOverlapAndPushesNothing) {
    GameObject* zone = object("Zone", 0, 0, 0);
    add(zone, new BoxCollider(0.0f, 2, 2, 2))->setTrigger(true);
    GameObject* ball = object("Ball", 0, 2, 0);
    GameObject* twin = object("Twin", 50, 2, 0);
    auto* cb = add(ball, new SphereCollider(1.0f, 0.5f));
    auto* ct = add(twin, new SphereCollider(1.0f, 0.5f));
    logOn(zone);
    logOn(ball);
    step(90);

    int enters = 0, exits = 0, stays = 0;
    for (const std::string& e : log) {
        std::string kind = e.substr(e.find(' ', e.find(' ') + 1) + 1);
        kind = kind.substr(0, kind.find(' '));
        EXPECT_TRUE(kind == "tstay" || kind == "tenter" || kind == "texit") << e;
        enters += kind == "tenter";
        exits += kind == "texit";
        stays += kind == "tstay";
    }
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 2);
    EXPECT_GT(stays, 2);
    EXPECT_EQ(bodyPos(cb).y, bodyPos(ct).y);
    EXPECT_EQ(cb->_body->getLinearVelocity().y(), ct->_body->getLinearVelocity().y());
    EXPECT_LT(ball->getWorldPos().y, -2.0f);
}

// A pair reported as (B, A) after it was entered as (A, B) is the same pair. Bullet keeps one
// order per pair, so the manifolds are made by hand here, far from any real contact.
TEST_F(PhysicsTest, ReversedManifoldIsTheSamePair) {
    GameObject* a = object("A", -20, 0, 0);
    GameObject* b = object("B", 20, 0, 0);
    auto* ca = add(a, new BoxCollider(0.0f, 1, 1, 1));
    auto* cb = add(b, new BoxCollider(0.0f, 1, 1, 1));
    logOn(a);
    logOn(b);
    step(1);
    btDispatcher* dispatcher = physicsWorld->getDispatcher();
    auto contactBetween = [&](AbstractCollider* p, AbstractCollider* q) {
        btPersistentManifold* m = dispatcher->getNewManifold(p->_body, q->_body);
        m->addManifoldPoint(btManifoldPoint(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), 0.0f));
        return m;
    };
    btPersistentManifold* m = contactBetween(ca, cb);
    step(1);
    uint32_t entered = fixedStepCount;
    dispatcher->releaseManifold(m);
    m = contactBetween(cb, ca);
    step(1);
    dispatcher->releaseManifold(m);
    step(1);

    EXPECT_EQ(eventsOf(entered), (std::vector<std::string>{"A stay B", "B stay A", "A enter B", "B enter A"}));
    EXPECT_EQ(eventsOf(entered + 1), (std::vector<std::string>{"B stay A", "A stay B"}));
    // The entry keeps the order of its first manifold.
    EXPECT_EQ(eventsOf(entered + 2), (std::vector<std::string>{"A exit B", "B exit A"}));
}

// Events reach the object's components, its active children and their active descendants; an
// inactive child and everything below it get nothing.
TEST_F(PhysicsTest, EventsReachActiveChildrenOnly) {
    GameObject* floor = object("Floor", 0, 0, 0);
    add(floor, new BoxCollider(0.0f, 10, 1, 10));
    GameObject* on = object("On", 0, 0, 0, floor);
    GameObject* onBelow = object("OnBelow", 0, 0, 0, on);
    GameObject* off = object("Off", 0, 0, 0, floor);
    GameObject* offBelow = object("OffBelow", 0, 0, 0, off);
    off->setActive(false);
    for (GameObject* o : {floor, on, onBelow, off, offBelow}) logOn(o);
    GameObject* box = object("Box", 0, 1.0f, 0);  // resting on the floor
    add(box, new BoxCollider(1.0f, 1, 1, 1));
    step(40);

    auto count = [this](const std::string& entry) {
        int n = 0;
        for (const std::string& e : log) n += e.find(entry) != std::string::npos;
        return n;
    };
    EXPECT_GE(count(" Floor enter Box"), 1);
    for (const char* kind : {"enter", "stay", "exit"}) {
        std::string event = std::string(" ") + kind + " Box";
        EXPECT_EQ(count(" On" + event), count(" Floor" + event)) << kind;
        EXPECT_EQ(count(" OnBelow" + event), count(" Floor" + event)) << kind;
    }
    EXPECT_GT(count(" OnBelow stay Box"), 10);
    EXPECT_EQ(count(" Off "), 0);
    EXPECT_EQ(count(" OffBelow "), 0);
}

// Switching a collider to a trigger during a contact changes the stay events at once; the enter
// and exit of that contact keep the kind of its first step.
TEST_F(PhysicsTest, TriggerFlagChangeDuringContactChangesStayEventsOnly) {
    GameObject* floor = object("Floor", 0, 0, 0);
    auto* cf = add(floor, new BoxCollider(0.0f, 10, 1, 10));
    GameObject* box = object("Box", 0, 1.0f, 0);
    add(box, new BoxCollider(1.0f, 1, 1, 1));
    logOn(box);
    step(10);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().substr(log.front().find(' ') + 1), "Box stay Floor");
    log.clear();
    cf->setTrigger(true);
    step(80);

    EXPECT_EQ(log.front().substr(log.front().find(' ') + 1), "Box tstay Floor");
    EXPECT_EQ(log.back().substr(log.back().find(' ') + 1), "Box exit Floor");
    for (const std::string& e : log) {
        EXPECT_EQ(e.find("enter"), std::string::npos) << e;
        EXPECT_EQ(e.find("texit"), std::string::npos) << e;
    }
    EXPECT_LT(box->getWorldPos().y, -1.0f);  // no contact response any more: it fell through
}

// One fixed step advances the world by timeScale x the fixed step.
TEST_F(PhysicsTest, StepLengthFollowsTimeScale) {
    GameObject* ball = object("Ball", 0, 100, 0);
    auto* c = add(ball, new SphereCollider(1.0f, 0.5f));
    step(1);
    for (float scale : {1.0f, 0.5f, 0.0f}) {
        timeScale = scale;
        float before = c->_body->getLinearVelocity().y();
        step(1);
        float dv = c->_body->getLinearVelocity().y() - before;
        EXPECT_NEAR(dv, -30.0f * kFixedStep * scale, 1e-3f) << scale;
    }
}

// Registering a collider twice reports it and leaves the world unchanged.
TEST_F(PhysicsTest, SecondRegistrationIsReported) {
    GameObject* o = object("O", 0, 0, 0);
    auto* c = add(o, new BoxCollider(0.0f, 1, 1, 1));
    step(1);
    int before = physicsWorld->getNumCollisionObjects();
    testing::internal::CaptureStdout();
    CollisionTracker::instance().registerBody(c->_body);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Added a collider that is already known!\n");
    EXPECT_EQ(physicsWorld->getNumCollisionObjects(), before);
}

}  // namespace
