// The mannequin's rules in a small physics scene: it freezes only while lit and in view, wakes
// 0.15 to 0.30 s after, takes a new pose after being seen, and hunts at the speeds its distance
// gives. The light on it is set directly in the lights block, as the last render pass leaves it.
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

#include "Game.h"
#include "Settings.h"
#include "Time.h"
#include "components/CameraComponent.h"
#include "components/CapsuleCollider.h"
#include "components/MannequinTriggerComp.h"
#include "components/MeshComponent.h"
#include "core/Lights.h"

using namespace orv;

namespace {

class Mannequin : public ::testing::Test {
protected:
    void SetUp() override {
        setSetting("width", "160");
        setSetting("height", "120");
        setSetting("windowname", "mannequintest");
        setSetting("fov", "70");
        setSetting("meshDir", std::string(ORV_SOURCE_DIR) + "/game/meshes/");
        setSetting("texDir", std::string(ORV_SOURCE_DIR) + "/game/textures/");
        setSetting("shaderDir", std::string(ORV_SOURCE_DIR) + "/game/shaders/");
        Game::instance().setActive(true);
        player = new GameObject();
        player->addComponent(new CameraComponent());
        body = new GameObject();
        body->setPos(0, 0.9f, 10);
        body->addComponent(new CapsuleCollider(1.0f, 0.35f, 2.2f));
        mannequin = new MannequinTriggerComp();
        body->addComponent(mannequin);
        setLight(false, 0);
        Registry::instance().registerAndStart();
        Registry::instance().walkRoots([](GameObject* o) { o->update(); });
        deltaTime = 0.02f;
    }
    void TearDown() override {
        activeLightCount = 0;
        Registry& r = Registry::instance();
        for (GameObject* root : r._rootObjects.snapshot()) r.destroy(root, true);
        r.processDeletion();
    }
    // A light without a cone at the player's position reaching `radius`.
    void setLight(bool on, float radius) {
        activeLightCount = on ? 1 : 0;
        LightData& l = lightBlockData[0];
        l = LightData{};
        glm::vec3 p = player->getWorldPos();
        l.position[0] = p.x, l.position[1] = p.y, l.position[2] = p.z;
        l.direction[2] = 1.0f;
        l.color[0] = l.color[1] = l.color[2] = 1.0f;
        l.color[3] = radius;
        l.kind = 1;
        l.cosInner = l.cosOuter = -1.0f;
    }
    // The player at (x, 0.9, z) looking along +z (toward the mannequin) or -z (away from it).
    void placePlayer(float z, bool facingMannequin) {
        player->setPos(0, 0.9f, z);
        player->setRotation(0, 1, 0, facingMannequin ? 0.0f : 180.0f);
        Registry::instance().walkRoots([](GameObject* o) { o->update(); });
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) mannequin->update();
    }
    float speed() const {
        btVector3 v = mannequin->_collider->_body->getLinearVelocity();
        return v.length();
    }

    GameObject* player = nullptr;
    GameObject* body = nullptr;
    MannequinTriggerComp* mannequin = nullptr;
};

TEST_F(Mannequin, DarkNeverFreezesEvenInView) {
    placePlayer(0, true);
    step(5);
    EXPECT_TRUE(mannequin->_moving);
    EXPECT_FALSE(mannequin->_seen);
}

TEST_F(Mannequin, LitAndInViewFreezesAndReArmsItsTimer) {
    placePlayer(0, true);
    step(2);
    ASSERT_TRUE(mannequin->_moving);
    setLight(true, 50);
    step();
    EXPECT_FALSE(mannequin->_moving);
    EXPECT_TRUE(mannequin->_seen);
    EXPECT_GE(mannequin->_timer, 0.15f);
    EXPECT_LE(mannequin->_timer, 0.30f);
    deltaTime = 0.1f;
    step(10);  // a second of being watched: the timer keeps being re-armed
    EXPECT_FALSE(mannequin->_moving);
    EXPECT_EQ(speed(), 0.0f) << "a frozen mannequin stands still";
}

TEST_F(Mannequin, LitBehindTheCameraKeepsMovingAndWakesWithANewPose) {
    placePlayer(0, true);
    setLight(true, 50);
    step(2);
    ASSERT_FALSE(mannequin->_moving);
    Mesh* before = mannequin->_meshComponent->_mesh;
    EXPECT_EQ(before, mannequin->_poses[0]) << "pose 1 until the first seen wake";
    placePlayer(0, false);  // turned away: still lit, but behind the camera
    deltaTime = 0.1f;
    step(4);  // the timer (at most 0.3 s) runs out
    EXPECT_TRUE(mannequin->_moving);
    EXPECT_FALSE(mannequin->_seen);
    auto& poses = mannequin->_poses;
    EXPECT_NE(std::find(poses.begin(), poses.end(), mannequin->_meshComponent->_mesh), poses.end());
}

TEST_F(Mannequin, CloseAndDimlyLitKeepsMovingUnlessAlreadyFrozen) {
    placePlayer(8, true);  // 2 units away
    step(2);
    ASSERT_TRUE(mannequin->_moving);
    setLight(true, 4);  // L = (1 - 4/16)^2 = 0.5625: lit, but under 0.7
    step();
    EXPECT_TRUE(mannequin->_moving) << "the close-range exception";
    setLight(true, 50);  // fully lit: freezes
    step();
    ASSERT_FALSE(mannequin->_moving);
    setLight(true, 4);
    step();
    EXPECT_FALSE(mannequin->_moving) << "a frozen one stays frozen";
}

// A light's reach uses its radius squared: a negative radius lights the mannequin as far as its
// positive value would.
TEST_F(Mannequin, NegativeRadiusLightFreezesItLikeItsPositiveValue) {
    placePlayer(0, true);
    step(2);
    ASSERT_TRUE(mannequin->_moving);
    setLight(true, -50);
    step();
    EXPECT_FALSE(mannequin->_moving);
    EXPECT_TRUE(mannequin->_seen);
}

// A mannequin added to an object that is already active meets the object's update traversal
// before the start phase: that update does nothing (no mesh added, no hunting), and the
// mannequin acts from its start on.
TEST_F(Mannequin, UpdateBeforeStartDoesNothing) {
    placePlayer(0, false);
    auto* late = new GameObject();
    late->setPos(0, 0.9f, 20);
    auto* collider = new CapsuleCollider(1.0f, 0.35f, 2.2f);
    late->addComponent(collider);
    Registry::instance().registerAndStart();
    ASSERT_NE(collider->_body, nullptr);
    auto* lateMannequin = new MannequinTriggerComp();
    late->addComponent(lateMannequin);
    auto traverse = [] { Registry::instance().walkRoots([](GameObject* o) { o->update(); }); };
    traverse();
    traverse();
    EXPECT_EQ(late->getComponent<MeshComponent>(), nullptr);
    EXPECT_EQ(lateMannequin->_meshComponent, nullptr);
    EXPECT_FALSE(lateMannequin->_moving);
    EXPECT_EQ(collider->_body->getLinearVelocity().length(), 0.0f);

    Registry::instance().registerAndStart();
    traverse();
    traverse();
    EXPECT_NE(late->getComponent<MeshComponent>(), nullptr);
    EXPECT_TRUE(lateMannequin->_moving);
    EXPECT_GT(collider->_body->getLinearVelocity().length(), 1.0f);
}

TEST_F(Mannequin, HuntingSpeedFollowsTheDistance) {
    struct Case {
        float playerZ;
        float expectedSpeed;
    } cases[] = {{0.0f, 6.8f}, {8.0f, 2.8f}};
    for (Case c : cases) {
        placePlayer(c.playerZ, false);
        step(2);
        ASSERT_TRUE(mannequin->_moving);
        EXPECT_NEAR(speed(), c.expectedSpeed, 0.01f) << "player at z = " << c.playerZ;
    }
}

}  // namespace
