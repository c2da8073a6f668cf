// The collider kinds: their Bullet shapes and settings, how bodies and objects follow each other,
// forces, trigger flags, and the static mesh collider.
#include <memory>

#include "core/Mesh.h"
#include "physics_fixture.h"

using namespace physicstest;

namespace {

struct KindCase {
    const char* name;
    std::function<AbstractCollider*()> make;
    float restitution, friction, linearDamping, angularDamping;
    int activation;           // 4: never sleeps
    glm::vec3 aabbHalf;       // half size of the body's bounding box at identity
    bool rotates;             // angular factor is not zero
};

class ColliderKinds : public PhysicsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ColliderKinds, BuildsItsShapeAndSettings) {
    const KindCase& kc = GetParam();
    GameObject* o = object("O", 0, 20, 0);
    AbstractCollider* c = add(o, kc.make());
    EXPECT_EQ(c->_body, nullptr);
    step(1);
    ASSERT_NE(c->_body, nullptr);
    btRigidBody* body = c->_body;
    EXPECT_EQ(body->getUserPointer(), c);
    EXPECT_TRUE(CollisionTracker::instance().isKnown(c));
    EXPECT_FLOAT_EQ(body->getRestitution(), kc.restitution);
    EXPECT_FLOAT_EQ(body->getFriction(), kc.friction);
    EXPECT_FLOAT_EQ(body->getLinearDamping(), kc.linearDamping);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), kc.angularDamping);
    if (kc.activation == 4) {
        EXPECT_EQ(body->getActivationState(), DISABLE_DEACTIVATION);
    } else {
        EXPECT_NE(body->getActivationState(), DISABLE_DEACTIVATION);
    }
    EXPECT_EQ(body->getAngularFactor().isZero(), !kc.rotates);
    btVector3 lo, hi;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    glm::vec3 half(0.5f * (hi.x() - lo.x()), 0.5f * (hi.y() - lo.y()), 0.5f * (hi.z() - lo.z()));
    EXPECT_NEAR(half.x, kc.aabbHalf.x, 0.05f);
    EXPECT_NEAR(half.y, kc.aabbHalf.y, 0.05f);
    EXPECT_NEAR(half.z, kc.aabbHalf.z, 0.05f);

    o->removeComponent(c);  // released at once; freed in the next deletion phase
    EXPECT_FALSE(CollisionTracker::instance().isKnown(c));
    EXPECT_EQ(c->_body, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColliderKinds,
    ::testing::Values(
        // Box of size (2, 4, 6): half extents (1, 2, 3); friction 0.27 when static, 0.6 with mass.
        KindCase{"box_static", [] { return new BoxCollider(0.0f, 2, 4, 6); }, 0.5f, 0.27f, 0.3f, 0.2f, 4, {1, 2, 3}, true},
        KindCase{"box_dynamic", [] { return new BoxCollider(1.0f, 2, 4, 6); }, 0.5f, 0.6f, 0.3f, 0.2f, 4, {1, 2, 3}, true},
        KindCase{"sphere", [] { return new SphereCollider(1.0f, 0.5f); }, 0.7f, 0.6f, 0.003f, 0.01f, 0, {0.5f, 0.5f, 0.5f}, true},
        // Radius 0.5, height 2: caps 1 apart, total extent 2 along y; never rotated by contacts.
        KindCase{"capsule", [] { return new CapsuleCollider(1.0f, 0.5f, 2.0f); }, 0.3f, 0.996f, 0.9745f, 0.66f, 4, {0.5f, 1.0f, 0.5f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CapsuleExtrasAndMargins) {
    GameObject* o = object("O", 0, 20, 0);
    auto* capsule = add(o, new CapsuleCollider(1.0f, 0.5f, 2.0f));
    auto* sphere = add(object("S", 5, 20, 0), new SphereCollider(1.0f, 0.5f));
    step(1);
    auto* shape = static_cast<btCapsuleShape*>(capsule->_body->getCollisionShape());
    EXPECT_FLOAT_EQ(shape->getRadius(), 0.5f);
    EXPECT_FLOAT_EQ(shape->getHalfHeight(), 0.5f);
    EXPECT_FLOAT_EQ(capsule->_body->getRollingFriction(), 0.96f);
    EXPECT_FLOAT_EQ(capsule->_body->getSpinningFriction(), 0.9f);
    // Spheres and capsules report their radius as margin whatever was set.
    EXPECT_FLOAT_EQ(sphere->_body->getCollisionShape()->getMargin(), 0.5f);
}

// Below a mass of 0.1 the body follows the object; from 0.1 on the body moves the object.
TEST_F(PhysicsTest, MassThresholdDecidesWhoFollows) {
    GameObject* light = object("Light", 0, 5, 0);
    GameObject* heavy = object("Heavy", 3, 5, 0);
    auto* cl = add(light, new BoxCollider(0.05f, 1, 1, 1));
    add(heavy, new BoxCollider(0.1f, 1, 1, 1));
    step(20);
    EXPECT_FLOAT_EQ(light->getWorldPos().y, 5.0f);
    EXPECT_FLOAT_EQ(bodyPos(cl).y, 5.0f);
    EXPECT_LT(heavy->getWorldPos().y, 4.8f);
    light->setPos(1, 7, 2);  // a light body goes wherever its object is put
    step(1);
    EXPECT_EQ(bodyPos(cl), glm::vec3(1, 7, 2));
}

// A dynamic body whose object was moved by someone else since its last refresh jumps there and
// keeps its velocity. A move refreshed before the fixed step (as the per-frame update walk does)
// is undone by the body.
TEST_F(PhysicsTest, DirtyDynamicObjectTeleportsItsBody) {
    GameObject* ball = object("Ball", 0, 50, 0);
    auto* c = add(ball, new SphereCollider(1.0f, 0.5f));
    step(10);
    physicsStep();
    btVector3 velocity = c->_body->getLinearVelocity();
    ball->setPos(10, 80, 0);  // as a collision handler or an earlier fixed update would
    traverse();
    EXPECT_EQ(bodyPos(c), glm::vec3(10, 80, 0));
    EXPECT_EQ(c->_body->getLinearVelocity(), velocity);
    EXPECT_EQ(ball->getWorldPos(), glm::vec3(10, 80, 0));
    step(1);
    EXPECT_LT(ball->getWorldPos().y, 80.0f);
    EXPECT_FLOAT_EQ(ball->getWorldPos().x, 10.0f);

    ball->setPos(-10, 0, 0);
    ball->refreshTransform(true);  // what the update walk does at its end
    step(1);
    EXPECT_FLOAT_EQ(ball->getWorldPos().x, 10.0f);
}

TEST_F(PhysicsTest, ForcesAndTriggerFlag) {
    GameObject* ball = object("Ball", 0, 50, 0);
    auto* c = add(ball, new SphereCollider(2.0f, 0.5f));
    c->addForce(1, 2, 3);  // no body yet: nothing
    c->setTrigger(true);   // stored, applied at start
    step(1);
    EXPECT_TRUE(c->_body->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    EXPECT_TRUE(c->_body->getTotalForce().isZero());
    c->_body->setCollisionFlags(c->_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    c->setTrigger(false);  // only its own bit changes
    EXPECT_EQ(c->_body->getCollisionFlags(), btCollisionObject::CF_KINEMATIC_OBJECT);
    c->_body->setCollisionFlags(0);

    // A force of 60 on a mass of 2 cancels gravity for one step.
    float before = c->_body->getLinearVelocity().y();
    c->addForce(0, 30, 0);
    c->addForce(0, 30, 0);
    step(1);
    EXPECT_NEAR(c->_body->getLinearVelocity().y(), before, 0.01f);

    // setForce(0, 0, 0): linear motion and pending forces go, spin stays.
    c->_body->setAngularVelocity(btVector3(0, 5, 0));
    c->addForce(100, 0, 0);
    c->setForce(0, 0, 0);
    EXPECT_TRUE(c->_body->getLinearVelocity().isZero());
    EXPECT_TRUE(c->_body->getTotalForce().isZero());
    EXPECT_EQ(c->_body->getAngularVelocity(), btVector3(0, 5, 0));
    c->setForce(4, 0, 0);
    EXPECT_EQ(c->_body->getTotalForce(), btVector3(4, 0, 0));
}

// A flat square of two triangles, 20 x 20, at height 0 of its object.
std::unique_ptr<Mesh> floorMesh() {
    auto mesh = std::make_unique<Mesh>();
    mesh->_vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    mesh->_indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

TEST_F(PhysicsTest, BallBouncesOnMeshFloorAndComesToRest) {
    auto mesh = floorMesh();
    GameObject* floor = object("Floor", 0, 0, 0);
    auto* cm = add(floor, new MeshCollider(mesh.get()));
    GameObject* ball = object("Ball", 0, 3, 0);
    auto* cb = add(ball, new SphereCollider(1.0f, 0.5f));
    step(1);
    EXPECT_FLOAT_EQ(cm->_body->getRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(cm->_body->getFriction(), 0.3f);
    EXPECT_FLOAT_EQ(cm->_shape->getMargin(), 0.003f);
    EXPECT_TRUE(cm->_body->isStaticObject());

    bool fell = false, bounced = false;
    for (int i = 0; i < 1200; ++i) {
        float vy = cb->_body->getLinearVelocity().y();
        step(1);
        if (vy < -1.0f) fell = true;
        if (fell && cb->_body->getLinearVelocity().y() > 1.0f) bounced = true;
    }
    EXPECT_TRUE(bounced);
    EXPECT_NEAR(ball->getWorldPos().y, 0.5f, 0.05f);
    EXPECT_LT(cb->_body->getLinearVelocity().length(), 0.05f);

    // The static body stays where it started, even when its object moves.
    floor->setPos(0, 5, 0);
    step(2);
    EXPECT_EQ(bodyPos(cm), glm::vec3(0, 0, 0));
    EXPECT_EQ(floor->getWorldPos(), glm::vec3(0, 5, 0));
}

TEST_F(PhysicsTest, MeshColliderTakesObjectScaleAndWarnsWithoutMesh) {
    auto mesh = floorMesh();
    GameObject* scaled = object("Scaled", 0, 0, 0);
    scaled->_localTransform[0] *= 0.1f;  // only 2 units wide along x now
    auto* cs = add(scaled, new MeshCollider(mesh.get()));
    GameObject* empty = object("Empty", 100, 0, 0);
    auto* ce = add(empty, new MeshCollider(nullptr));
    // A mesh without a complete triangle gets the same never-colliding body, without a warning.
    Mesh noTriangles;
    noTriangles._vertices = {{0, 0, 0}, {1, 0, 0}};
    noTriangles._indices = {0, 1};
    add(object("NoTriangles", 100, 0, 0), new MeshCollider(&noTriangles));
    GameObject* over = object("Over", 100, 1, 0);
    add(over, new SphereCollider(1.0f, 0.5f));
    testing::internal::CaptureStdout();
    step(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: ATTEMPTED TO ADD A MESH COLLIDER WITHOUT MESH TO AN OBJECT! This is a waste of resources and "
              "won't collide\n");
    ASSERT_NE(ce->_body, nullptr);
    btVector3 lo, hi;
    cs->_body->getAabb(lo, hi);
    EXPECT_NEAR(hi.x() - lo.x(), 2.0f, 0.05f);
    EXPECT_NEAR(hi.z() - lo.z(), 20.0f, 0.05f);
    step(60);
    EXPECT_LT(over->getWorldPos().y, -2.0f);  // the empty shapes never collide
}

}  // namespace
