// The game's level is closed: built from the game's own scene script, every place a player can
// reach from the start is walled in. A flood fill over a half-metre grid spreads from the start
// wherever a ray between neighbouring points meets no level collider; it must stay inside the
// building, and from every place it reaches, rays in all directions (around, up, down) must meet
// the level. Mannequins, the player and the exit's trigger are not level: rays pass through them.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game.h"
#include "GameFolder.h"
#include "GameObject.h"
#include "Registry.h"
#include "Settings.h"
#include "components/LuaComponent.h"
#include "core/PhysicsWorld.h"

using namespace orv;

namespace {

constexpr float kSpacing = 0.5f;
constexpr float kOutside = 60.0f;  // no part of the building is this far from the origin

// Rays that see only the level: static solid bodies (no mannequin, player or trigger).
struct LevelOnly : btCollisionWorld::ClosestRayResultCallback {
    using btCollisionWorld::ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!btCollisionWorld::ClosestRayResultCallback::needsCollision(proxy)) return false;
        const btRigidBody* body = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return body != nullptr && body->getInvMass() == 0.0f &&
               (body->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }
};

bool hitsLevel(glm::vec3 origin, glm::vec3 direction, float maxDistance) {
    glm::vec3 end = origin + glm::normalize(direction) * maxDistance;
    btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
    LevelOnly ray(from, to);
    physicsWorld->rayTest(from, to, ray);
    return ray.hasHit();
}

class GameLevel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string game = test::sourceDir() + "/game/";
        setSetting("width", "160");
        setSetting("height", "120");
        setSetting("windowname", "leveltest");
        setSetting("fov", "70");
        setSetting("meshDir", game + "meshes/");
        setSetting("texDir", game + "textures/");
        setSetting("shaderDir", game + "shaders/");
        setSetting("sndDir", game + "sounds/");
        inFolder = new test::InFolder(game);
        Game::instance().setActive(true);
        // As the engine starts a scene: the scene script on a loader object, its "init", and the
        // registration phases that start the level's colliders.
        auto* loader = new GameObject(nullptr);
        auto* scene = new LuaComponent("../scene.lua");
        loader->addComponent(scene);
        Registry::instance().registerAndStart();
        scene->callGlobal("init");
        for (int i = 0; i < 3; ++i) Registry::instance().registerAndStart();
    }

    static void TearDownTestSuite() {
        delete inFolder;
        inFolder = nullptr;
    }

    static test::InFolder* inFolder;
};

test::InFolder* GameLevel::inFolder = nullptr;

TEST_F(GameLevel, EveryReachablePlaceIsWalledIn) {
    GameObject* player = Registry::instance().findObject("Player");
    ASSERT_NE(player, nullptr);
    glm::vec3 start = player->getWorldPos();

    for (float height : {0.3f, 1.5f, 2.7f}) {
        SCOPED_TRACE("height " + std::to_string(height));
        // Grid points sit between the level's 0.1 m wall faces, never on them.
        auto point = [&](int i, int k) {
            return glm::vec3(0.25f + static_cast<float>(i) * kSpacing, height, 0.25f + static_cast<float>(k) * kSpacing);
        };
        int i0 = static_cast<int>(std::floor(start.x / kSpacing)), k0 = static_cast<int>(std::floor(start.z / kSpacing));
        std::set<std::pair<int, int>> reached{{i0, k0}};
        std::vector<std::pair<int, int>> open{{i0, k0}};
        bool leaked = false;
        while (!open.empty() && !leaked) {
            auto [i, k] = open.back();
            open.pop_back();
            glm::vec3 here = point(i, k);
            if (std::fabs(here.x) > kOutside || std::fabs(here.z) > kOutside) {
                ADD_FAILURE() << "the fill left the building at " << here.x << ", " << here.z;
                leaked = true;
                break;
            }
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& s : steps) {
                std::pair<int, int> next{i + s[0], k + s[1]};
                if (reached.count(next) != 0) continue;
                if (hitsLevel(here, point(next.first, next.second) - here, kSpacing)) continue;
                reached.insert(next);
                open.push_back(next);
            }
        }
        if (leaked) continue;

        // The fill went through the corridor and both rooms, up to the exit door.
        auto wasReached = [&](float x, float z) {
            return reached.count({static_cast<int>(std::floor(x / kSpacing)), static_cast<int>(std::floor(z / kSpacing))}) != 0;
        };
        // (The doors are 2.2 m high: above that the west room and the closet are out of reach.)
        EXPECT_TRUE(wasReached(6.0f, 10.0f)) << "east room";
        EXPECT_TRUE(wasReached(0.0f, 29.5f)) << "exit door";
        if (height < 2.2f) {
            EXPECT_TRUE(wasReached(-6.0f, 20.0f)) << "west room";
            EXPECT_TRUE(wasReached(0.0f, 30.5f)) << "closet behind the exit";
        }
        EXPECT_GT(reached.size(), 600u);

        // From every reached place, rays all around, and up and down at several slopes, meet the level.
        int open_rays = 0;
        for (auto [i, k] : reached) {
            glm::vec3 here = point(i, k);
            for (int a = 0; a < 16; ++a) {
                float angle = static_cast<float>(a) * 3.14159265f / 8.0f + 0.05f;
                glm::vec3 around(std::sin(angle), 0.0f, std::cos(angle));
                for (float slope : {-1.5f, -0.4f, 0.0f, 0.4f, 1.5f}) {
                    glm::vec3 direction = around + glm::vec3(0.0f, slope, 0.0f);
                    if (!hitsLevel(here, direction, 2.0f * kOutside) && ++open_rays <= 5)
                        ADD_FAILURE() << "a ray from " << here.x << ", " << here.y << ", " << here.z << " towards "
                                      << direction.x << ", " << direction.y << ", " << direction.z << " leaves the level";
                }
            }
            for (float up : {1.0f, -1.0f})
                if (!hitsLevel(here, glm::vec3(0.0f, up, 0.0f), 2.0f * kOutside) && ++open_rays <= 5)
                    ADD_FAILURE() << "a vertical ray from " << here.x << ", " << here.y << ", " << here.z << " leaves the level";
        }
        EXPECT_EQ(open_rays, 0);
    }
}

}  // namespace
