// The fluorescent light component: how it measures the spot lights of the lights block, how its
// glow level rises and decays, what it writes into the material, and the glow on screen.
#include <cmath>

#include "components/CameraComponent.h"
#include "components/LightComponent.h"
#include "components/LightFluorComp.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "core/Lights.h"
#include "core/SpecularMaterial.h"
#include "render_support.h"
#include "Time.h"

using namespace orv;
using namespace orv::test;

namespace {

// A light record at the origin shining along +z.
LightData spot(float cosInner, float cosOuter, float radius) {
    LightData l{};
    l.direction[2] = 1.0f;
    l.color[0] = l.color[1] = l.color[2] = 1.0f;
    l.color[3] = radius;
    l.kind = 1;
    l.cosInner = cosInner;
    l.cosOuter = cosOuter;
    return l;
}

// Puts records into the block as a camera pass would.
void useLights(std::initializer_list<LightData> lights) {
    int n = 0;
    for (const LightData& l : lights) lightBlockData[n++] = l;
    activeLightCount = n;
}

const float cos20 = std::cos(0.34906584f), cos58 = std::cos(1.0122910f);

}  // namespace

TEST(FluorMeasure, ConeFalloffAndSkippedLights) {
    struct Case {
        const char* what;
        LightData light;
        glm::vec3 at;
        float expected;
    };
    float off60 = std::tan(glm::radians(60.0f));
    float off30 = std::tan(glm::radians(30.0f));
    const Case cases[] = {
        {"straight ahead inside the radius", spot(cos20, cos58, 4), {0, 0, 2}, (1 - 4 / 16.f) * (1 - 4 / 16.f)},
        {"60 degrees off the axis", spot(cos20, cos58, 40), {off60, 0, 1}, 0.0f},
        {"beyond the radius", spot(cos20, cos58, 4), {0, 0, 4.5f}, 0.0f},
        {"a light without a cone right beside it", spot(-1, -1, 10), {0, 0, 0.1f}, 0.0f},
        {"equal cosines, inside: a hard edge", spot(cos20, cos20, 10), {0, 0, 1}, (1 - 0.01f) * (1 - 0.01f)},
        {"equal cosines, outside", spot(cos20, cos20, 10), {off30, 0, 1}, 0.0f},
        {"at the light itself", spot(cos20, cos58, 10), {0, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        useLights({c.light});
        float sum = LightFluorComp::measureLight(c.at.x, c.at.y, c.at.z);
        EXPECT_TRUE(std::isfinite(sum)) << c.what;
        EXPECT_NEAR(sum, c.expected, 1e-4f) << c.what;
    }
    // Two lights add up; more active lights than the block holds never read past it.
    useLights({spot(cos20, cos58, 4), spot(cos20, cos58, 4)});
    EXPECT_NEAR(LightFluorComp::measureLight(0, 0, 2), 2 * 0.5625f, 1e-4f);
    for (auto& record : lightBlockData) record = spot(cos20, cos58, 4);
    activeLightCount = 40;
    EXPECT_NEAR(LightFluorComp::measureLight(0, 0, 2), 16 * 0.5625f, 1e-3f);
    activeLightCount = 0;
}

TEST(FluorLevel, RisesDecaysAndStaysWithinRange) {
    LightFluorComp fluor;
    EXPECT_EQ(fluor._level, 2.0f);
    // Unlit: 0.02 per second down, never below 0.
    fluor.step(0.0f, 1.0f);
    EXPECT_NEAR(fluor._level, 1.98f, 1e-6f);
    fluor.step(0.0f, 500.0f);
    EXPECT_EQ(fluor._level, 0.0f);
    // Sum 1 with gain 0.8: up 0.78 per second.
    fluor.step(1.0f, 1.0f);
    EXPECT_NEAR(fluor._level, 0.78f, 1e-6f);
    // The excitation is capped at 1: never faster than 0.98 per second, never above 2.
    fluor._level = 0.0f;
    fluor.step(5.0f, 1.0f);
    EXPECT_NEAR(fluor._level, 0.98f, 1e-6f);
    fluor.step(5.0f, 10.0f);
    EXPECT_EQ(fluor._level, 2.0f);
}

class FluorRender : public ::testing::Test {
protected:
    // One frame first: the level integrates frame durations, and the first frame of a test
    // process can report a duration far longer than any real frame.
    void SetUp() override { renderFrame(); }
    void TearDown() override { clearScene(); }

    static GameObject* object(float x, float y, float z) {
        auto* o = new GameObject(nullptr);
        o->setPos(x, y, z);
        return o;
    }
};

TEST_F(FluorRender, WritesOnlyIntoAFluorescentMaterial) {
    object(0, 0, 0)->addComponent(new CameraComponent());
    // A fluorescent mesh: the pass writes the colour and level into its glow.
    GameObject* glowing = object(0, 0, 4);
    auto* material = new FluorescentMaterial("black.png", "black.png", "flat.png");
    auto* fluor = new LightFluorComp();
    glowing->addComponent(fluor);  // before the mesh: found all the same
    glowing->addComponent(new MeshComponent("quad.obj", material));
    fluor->_glowColor[0] = 0.25f;
    fluor->_level = 1.5f;
    renderFrame();
    EXPECT_EQ(fluor->_target, material);
    EXPECT_EQ(material->_glow.x, 0.25f);
    EXPECT_LT(material->_glow.w, 1.5f);
    EXPECT_GT(material->_glow.w, 1.4f) << "frame time " << deltaTime;

    // Without a mesh component, or over another material, nothing is written and nothing breaks.
    GameObject* bare = object(1, 0, 4);
    auto* lonely = new LightFluorComp();
    bare->addComponent(lonely);
    GameObject* plain = object(-1, 0, 4);
    auto* other = new LightFluorComp();
    plain->addComponent(new MeshComponent("quad.obj", new SpecularMaterial("white.png", "black.png", "flat.png")));
    plain->addComponent(other);
    renderFrame();
    EXPECT_EQ(lonely->_target, nullptr);
    EXPECT_EQ(other->_target, nullptr);
    EXPECT_EQ(lonely->_level, 2.0f);
    EXPECT_EQ(other->_level, 2.0f);

    // The mesh component removed (its material freed with it): the component lets go.
    glowing->removeComponent(glowing->getComponent<MeshComponent>());
    renderFrame();
    EXPECT_EQ(fluor->_target, nullptr);
}

TEST_F(FluorRender, GlowsBrighterAfterASpotLightAndFadesAfter) {
    object(0, 0, 0)->addComponent(new CameraComponent());
    GameObject* holder = object(0, 0, 0.5f);
    auto* light = new LightComponent(sf::Color(255, 255, 255), 10.0f, 0.0f);
    light->_cosInner = cos20;
    light->_cosOuter = cos58;
    holder->addComponent(light);
    GameObject* quad = object(0, 0, 4);
    // Black and reacting to nothing at once ("emit"): what shows is the glow level alone. The
    // test's rates are fast and its colour bright so that a fraction of a second tells.
    auto* material = new FluorescentMaterial("black.png", "black.png", "flat.png");
    material->_reactionMult = 0.0f;
    quad->addComponent(new MeshComponent("quad.obj", material));
    auto* fluor = new LightFluorComp();
    fluor->_glowColor[0] = 0.0f;
    fluor->_glowColor[1] = 1.0f;
    fluor->_glowColor[2] = 0.0f;
    fluor->_level = 0.0f;
    fluor->_gain = 10.0f;
    fluor->_decay = 0.1f;
    quad->addComponent(fluor);

    // The level moves with the frame time, so the passes are run with a chosen one: wall-clock
    // frames on a busy machine (or under the sanitizers) would move it by however long they took.
    auto runFor = [](double seconds) {
        Frame last;
        deltaTime = 0.02f;
        for (int pass = 0; pass < static_cast<int>(seconds / 0.02 + 0.5); ++pass) last = renderPass();
        return last;
    };
    renderFrame();  // registers the objects and starts the components; its frame time is whatever it was
    fluor->_level = 0.0f;
    deltaTime = 0.0f;
    renderPass();  // the mesh still draws the glow written before the reset; this pass writes level 0
    int before = renderPass().centre().g;
    EXPECT_LT(before, 10);
    // Lit: the excitation is capped at 1, so the level climbs by 0.9 per second.
    Frame lit = runFor(0.5);
    float litLevel = fluor->_level;
    EXPECT_GT(litLevel, 0.3f);
    EXPECT_GT(lit.centre().g, before + 30) << describe(lit.centre());
    EXPECT_LT(lit.centre().r, 10) << describe(lit.centre());

    // The light goes out: the level decays and the quad darkens again.
    holder->removeComponent(light);
    fluor->_decay = 2.0f;
    Frame faded = runFor(0.5);
    EXPECT_LT(fluor->_level, litLevel);
    EXPECT_LT(faded.centre().g, lit.centre().g - 20) << describe(faded.centre());
}
