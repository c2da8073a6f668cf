// Closest-hit ray queries and the camera ray component with its "FlashlightTarget".
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "components/CameraRayComp.h"
#include "components/LuaComponent.h"
#include "physics_fixture.h"

using namespace physicstest;

namespace {

struct RayCase {
    const char* name;
    glm::vec3 direction;
    float maxDistance;
    float boxZ;  // a 1 x 1 x 1 box centred at (0, 0, boxZ); the ray starts at the origin
    bool hit;
};

class RayTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTest, ClosestHit) {
    const RayCase& rc = GetParam();
    GameObject* box = object("Box", 0, 0, rc.boxZ);
    auto* c = add(box, new BoxCollider(0.0f, 1, 1, 1));
    step(1);
    RaycastResult r = CollisionTracker::instance().raycast({0, 0, 0}, rc.direction, rc.maxDistance);
    EXPECT_EQ(r.hit, rc.hit);
    if (rc.hit) {
        EXPECT_EQ(r.collider, c);
        EXPECT_NEAR(r.point.z, rc.boxZ + 0.5f * (rc.boxZ < 0 ? 1.0f : -1.0f), 0.05f);
        EXPECT_NEAR(std::abs(r.normal.z), 1.0f, 1e-4f);
    } else {
        EXPECT_EQ(r.collider, nullptr);
        EXPECT_EQ(r.point, glm::vec3(0.0f));
        EXPECT_EQ(r.normal, glm::vec3(0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RayTest,
    ::testing::Values(
        // Direction (0, 0, -2) with a maximum distance of 5 casts 10 units.
        RayCase{"scaled_direction_reaches", {0, 0, -2}, 5.0f, -9.0f, true},
        RayCase{"scaled_direction_ends", {0, 0, -2}, 5.0f, -11.0f, false},
        RayCase{"unit_direction_ends", {0, 0, -1}, 5.0f, -9.0f, false},
        RayCase{"zero_distance_unbounded", {0, 0, -1}, 0.0f, -1000.0f, true},
        RayCase{"negative_distance_unbounded", {0, 0, 1}, -3.0f, 5000.0f, true},
        RayCase{"miss_sideways", {1, 0, 0}, 0.0f, -5.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RayHitsTriggersAndTheClosestBody) {
    add(object("Far", 0, 0, -8), new BoxCollider(0.0f, 1, 1, 1));
    auto* near = add(object("Near", 0, 0, -4), new BoxCollider(0.0f, 1, 1, 1));
    near->setTrigger(true);
    step(1);
    RaycastResult r = CollisionTracker::instance().raycast({0, 0, 0}, {0, 0, -1}, 0.0f);
    ASSERT_TRUE(r.hit);
    EXPECT_EQ(r.collider, near);
    EXPECT_NEAR(r.point.z, -3.5f, 0.02f);
}

// The camera ray: smoothed distance, target placement, and the two script calls.
class CameraRayTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        previous = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / ("orv_camray_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "lua" / "components");
        std::ofstream(dir / "lua" / "components" / "cam.lua")
            << "function raycastresult(o) print('looking at ' .. o:getName()) end\n"
               "function onraycasthit(o) print('never') end\n";
        std::ofstream(dir / "lua" / "components" / "wall.lua") << "function onraycasthit(o) print('seen by ' .. o:getName()) end\n";
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        PhysicsTest::TearDown();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path previous, dir;
};

TEST_F(CameraRayTest, TargetGlidesTowardsWhatTheCameraSees) {
    GameObject* camera = object("Camera", 0, 0, 0);
    auto* ray = add(camera, new CameraRayComp());
    GameObject* target = object("FlashlightTarget", 0, 0, 0);
    step(1);  // start: looks up the target; the first ray sees nothing
    float expected = 5.0f - (5.0f - 6.0f) * 0.1f;
    EXPECT_FLOAT_EQ(ray->_distance, expected);
    step(9);
    EXPECT_NEAR(ray->_distance, 6.0f - std::pow(0.9f, 10.0f), 1e-4f);
    EXPECT_NEAR(target->getWorldPos().z, ray->_distance, 1e-3f);  // forward is +z

    // A wall whose near face is 3 units ahead: h = 3, measured from the camera itself.
    add(object("Wall", 0, 0, 3.5f), new BoxCollider(0.0f, 4, 4, 1));
    step(1);  // start of the wall
    float before = ray->_distance;
    step(1);
    EXPECT_NEAR(ray->_distance, before - (before - 3.0f) * 0.1f, 1e-3f);
}

TEST_F(CameraRayTest, ScriptsHearWhatWasHit) {
    GameObject* camera = object("Camera", 0, 0, 0);
    add(camera, new LuaComponent("cam.lua"));
    add(camera, new CameraRayComp());
    GameObject* wall = object("Wall", 0, 0, 3.5f);
    add(wall, new BoxCollider(0.0f, 4, 4, 1));
    add(wall, new LuaComponent("wall.lua"));
    GameObject* plain = object("Plain", 0, 0, -3.5f);
    add(plain, new BoxCollider(0.0f, 4, 4, 1));
    step(1);  // starts; no "FlashlightTarget": the ray and the calls happen anyway
    testing::internal::CaptureStdout();
    step(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "looking at Wall\nseen by Camera\n");
    camera->rotate(0, 1, 0, 180);  // now facing the wall without a script
    camera->refreshTransform(true);  // as the per-frame update walk does
    testing::internal::CaptureStdout();
    step(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "looking at Plain\n");
}

}  // namespace
