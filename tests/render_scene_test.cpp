// What a player sees: the engine renders small generated scenes and the tests read the pixels.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "components/CameraComponent.h"
#include "components/LightComponent.h"
#include "components/LuaComponent.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "Time.h"
#include "core/DrawQueue.h"
#include "core/Lights.h"
#include "core/SpecularMaterial.h"
#include "core/TransparencyMaterial.h"
#include "render_support.h"

using namespace orv;
using namespace orv::test;

namespace {

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override { game(); }
    void TearDown() override { clearScene(); }

    static GameObject* object(float x, float y, float z) {
        auto* o = new GameObject(nullptr);
        o->setPos(x, y, z);
        return o;
    }
    static GameObject* camera(float x = 0, float y = 0, float z = 0) {
        GameObject* o = object(x, y, z);
        o->addComponent(new CameraComponent());
        return o;
    }
    static GameObject* mesh(const std::string& meshName, AbstractMaterial* material, float x, float y, float z) {
        GameObject* o = object(x, y, z);
        o->addComponent(new MeshComponent(meshName, material));
        return o;
    }
    static SpecularMaterial* lit(const std::string& diffuse) {
        return new SpecularMaterial(diffuse, "black.png", "flat.png", 0);
    }
    static LightComponent* light(float x, float y, float z, float radius, GameObject** holder = nullptr) {
        GameObject* o = object(x, y, z);
        auto* l = new LightComponent(sf::Color(255, 255, 255), radius, 0.0f);
        o->addComponent(l);
        if (holder != nullptr) *holder = o;
        return l;
    }
};

bool dark(sf::Color c) { return c.r < 8 && c.g < 8 && c.b < 8; }

}  // namespace

// The camera looks along its object's +z with +y up; world -x is on the right of the screen.
// The picture is upright and not mirrored, and the cube lands where it is.
TEST_F(RenderScene, TexturedQuadIsUprightNotMirroredAndWhereTheCameraLooks) {
    camera();
    light(0, 0, 0, 50);
    mesh("quad.obj", lit("quadrants.png"), 0, 0, 2);
    Frame f = renderFrame();
    // The quad spans about a third of the view around the centre.
    int c = kWidth / 2, d = 6;
    sf::Color topLeft = f.at(c - d, c + d), topRight = f.at(c + d, c + d);
    sf::Color bottomLeft = f.at(c - d, c - d), bottomRight = f.at(c + d, c - d);
    EXPECT_TRUE(topLeft.r > 150 && topLeft.g < 60 && topLeft.b < 60) << describe(topLeft);
    EXPECT_TRUE(topRight.g > 150 && topRight.r < 60 && topRight.b < 60) << describe(topRight);
    EXPECT_TRUE(bottomLeft.b > 150 && bottomLeft.r < 60 && bottomLeft.g < 60) << describe(bottomLeft);
    EXPECT_TRUE(bottomRight.r > 150 && bottomRight.g > 150 && bottomRight.b > 150) << describe(bottomRight);
    EXPECT_TRUE(dark(f.at(2, 2))) << "outside the quad the clear colour stays";
}

TEST_F(RenderScene, CubeAppearsOnTheSideWhereItIsAndARotatedCameraFollowsItsZAxis) {
    GameObject* cam = camera();
    light(0, 0, 0, 50);
    mesh("cube.obj", lit("white.png"), -1.5f, 0, 4);  // world -x: right half of the screen
    Frame f = renderFrame();
    EXPECT_FALSE(dark(f.at(kWidth * 3 / 4, kHeight / 2))) << describe(f.at(kWidth * 3 / 4, kHeight / 2));
    EXPECT_TRUE(dark(f.at(kWidth / 4, kHeight / 2)));

    // Turned 90 degrees about y the camera looks along world +x: the cube leaves the view and
    // one placed on +x fills its centre.
    cam->setRotation(0, 1, 0, 90);
    mesh("cube.obj", lit("white.png"), 4, 0, 0);
    f = renderFrame();
    EXPECT_FALSE(dark(f.centre())) << describe(f.centre());
    EXPECT_TRUE(dark(f.at(kWidth - 3, kHeight / 2)));
}

// The light measure: nothing beyond the radius, a spot light only inside its cone.
TEST_F(RenderScene, PointLightOnlyWithinItsRadius) {
    camera();
    LightComponent* l = light(0, 0, 0, 3.4f);
    GameObject* cube = mesh("cube.obj", lit("white.png"), 0, 0, 4);  // its front face is 3.5 away
    EXPECT_TRUE(dark(renderFrame().centre()));
    l->_radius = 6.0f;
    EXPECT_FALSE(dark(renderFrame().centre()));
    EXPECT_EQ(triangleCount, 2 * 12) << "12 triangles in the frame's pass and in the pass read here";
    // Only the radius squared enters the measure: a negative radius reaches as far as its
    // positive value, radius 0 reaches nothing.
    l->_radius = -6.0f;
    EXPECT_FALSE(dark(renderFrame().centre()));
    l->_radius = -3.4f;
    EXPECT_TRUE(dark(renderFrame().centre()));
    l->_radius = 0.0f;
    EXPECT_TRUE(dark(renderFrame().centre()));

    // An object queued for deletion is not drawn by a pass before the deletion phase.
    Registry::instance().destroy(cube, true);
    EXPECT_TRUE(dark(renderPass().centre()));
}

TEST_F(RenderScene, SpotLightLightsOnlyItsCone) {
    camera();
    LightComponent* l = light(0, 0, 0, 50);
    l->_cosInner = std::cos(glm::radians(8.0f));
    l->_cosOuter = std::cos(glm::radians(12.0f));
    mesh("wall.obj", lit("white.png"), 0, 0, 5);
    Frame f = renderFrame();
    // tan(12 deg) * 5 = 1.06 units off-axis at the wall, which the 60 degree view shows 5.77 wide.
    EXPECT_FALSE(dark(f.centre())) << describe(f.centre());
    EXPECT_TRUE(dark(f.at(kWidth / 2 + 20, kHeight / 2))) << describe(f.at(kWidth / 2 + 20, kHeight / 2));
    EXPECT_TRUE(dark(f.at(5, 5)));

    // The cone follows the light object's z axis.
    l->_owner->setRotation(0, 1, 0, -15);  // towards world -x: the right side of the screen
    f = renderFrame();
    EXPECT_TRUE(dark(f.centre())) << describe(f.centre());
    int spot = kWidth / 2 + static_cast<int>(std::tan(glm::radians(15.0f)) / std::tan(glm::radians(30.0f)) * kWidth / 2);
    EXPECT_FALSE(dark(f.at(spot, kHeight / 2)));
}

TEST_F(RenderScene, TransparentQuadLetsTheBackgroundThrough) {
    camera();
    light(0, 0, 0, 50);
    mesh("wall.obj", lit("red.png"), 0, 0, 5);
    mesh("quad.obj", new TransparencyMaterial("halfwhite.png", "black.png", "flat.png"), 0, 0, 2);
    Frame f = renderFrame();
    sf::Color behind = f.at(3, kHeight / 2), through = f.centre();
    EXPECT_TRUE(behind.r > 150 && behind.g < 30) << describe(behind);
    // Half white over red: red stays, green comes half way up.
    EXPECT_GT(through.r, 150) << describe(through);
    EXPECT_TRUE(through.g > 70 && through.g < 190) << describe(through);
}

// More than 16 lights: 16 records, "lightsNr" 16, the 17th lights nothing.
TEST_F(RenderScene, SeventeenthLightIsLeftOutOfTheBlock) {
    camera();
    for (int i = 0; i < 16; ++i) light(0, 100.0f + i, 0, 1.0f);  // far away, lighting nothing
    GameObject* near = nullptr;
    light(0, 0, 0, 50, &near);
    mesh("cube.obj", lit("white.png"), 0, 0, 4);
    testing::internal::CaptureStdout();
    Frame f = renderFrame();
    renderFrame();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(activeLightCount, 17);
    EXPECT_EQ(lightsInBlock(), 16);
    GLint sent = -1;
    GLuint program = SpecularMaterial::program.id();
    glGetUniformiv(program, glGetUniformLocation(program, "lightsNr"), &sent);
    EXPECT_EQ(sent, 16);
    EXPECT_TRUE(dark(f.centre())) << describe(f.centre());
    EXPECT_NE(out.find("More than 16 active lights (17): only the first 16 light the scene"), std::string::npos) << out;

    // Removing one of the far ones brings the near light into the block.
    activeLights[0]->_owner->removeComponent(activeLights[0]);
    EXPECT_FALSE(dark(renderFrame().centre()));
}

// The main camera destroyed while another remains: the pass draws with the remaining one.
TEST_F(RenderScene, RemainingCameraDrawsWhenTheMainCameraIsDestroyed) {
    camera();                          // looks at the cube
    GameObject* second = camera(0, 0, 10);  // the newest: main camera, the cube behind it
    light(0, 0, 0, 50);
    mesh("cube.obj", lit("white.png"), 0, 0, 4);
    EXPECT_TRUE(dark(renderFrame().centre()));
    second->removeComponent(second->getComponent<CameraComponent>());
    EXPECT_EQ(mainCamera, nullptr);
    EXPECT_EQ(cameraList.size(), 1u);
    EXPECT_EQ(renderCamera(), cameraList.front());
    EXPECT_FALSE(dark(renderFrame().centre()));

    // Without any camera the pass only clears.
    cameraList.front()->_owner->removeComponent(cameraList.front());
    EXPECT_EQ(renderCamera(), nullptr);
    EXPECT_TRUE(dark(renderFrame().centre()));
}

// Assets that are missing, fallbacks included: a message, nothing drawn, no crash.
TEST_F(RenderScene, MissingTextureAndMeshWithoutFallbacksDrawNothing) {
    camera();
    light(0, 0, 0, 50);
    testing::internal::CaptureStdout();
    mesh("cube.obj", new SpecularMaterial("white.png", "nosuch.png", "flat.png", 0), 0, 0, 4);
    mesh("nosuch.obj", lit("white.png"), 0, 0, 4);
    Frame f = renderFrame();
    renderFrame();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(dark(f.centre())) << describe(f.centre());
    const std::string texLine = "Material not drawn: texture \"nosuch.png\" could not be loaded, nor its fallback \"error.dds\"";
    EXPECT_EQ(out.find(texLine), out.rfind(texLine)) << "said once, not every frame:\n" << out;
    EXPECT_NE(out.find(texLine), std::string::npos) << out;
    EXPECT_NE(out.find("_mesh != NULL failed: mesh \"nosuch.obj\" has no fallback, it is not drawn"), std::string::npos)
        << out;
}

TEST_F(RenderScene, DebugOverlayDrawsBoxCornersAndVertexLines) {
    camera();
    GameObject* cube = mesh("cube.obj", new SpecularMaterial("white.png", "black.png", "flat.png", 1), 0, 0, 1.6f);
    cube->setRotation(1, 1, 0, 35);  // three faces in view, so lines leave the silhouette
    Frame f = renderFrame();  // no light: only the overlay shows
    int red = 0, blue = 0, green = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            sf::Color c = f.at(x, y);
            red += c.r > 200 && c.g < 50 && c.b < 50;
            green += c.g > 200 && c.r < 50 && c.b < 50;
            blue += c.b > 200 && c.r < 50 && c.g < 50;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
    EXPECT_GT(blue, 0);
}

// The glow reaches the picture: an unlit fluorescent cube still shows its glow colour, with the
// strength squared.
TEST_F(RenderScene, FluorescentMaterialGlowsInTheDark) {
    camera();
    auto* material = new FluorescentMaterial("white.png", "black.png", "flat.png");
    mesh("cube.obj", material, 0, 0, 3);
    Frame f = renderFrame();
    sf::Color c = f.centre();
    EXPECT_TRUE(c.r < 10 && c.g > 80 && c.g < 120) << describe(c);  // 0.1 x 2 x 2 = 0.4
    GLfloat glow[4] = {};
    glGetUniformfv(FluorescentMaterial::program.id(), glGetUniformLocation(FluorescentMaterial::program.id(), "glow"), glow);
    EXPECT_FLOAT_EQ(glow[3], 4.0f);
    material->_glow = glm::vec4(0, 0, 0, 0);
    EXPECT_TRUE(dark(renderFrame().centre()));
}

// The lights block: slot order follows activation, disabling twice counts once, rows filled.
TEST_F(RenderScene, LightBlockRecordsFollowActivationOrder) {
    GameObject* cam = camera(0, 0, -2);
    GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    light(1, 0, 0, 5, &a);
    LightComponent* lb = light(2, 0, 0, 6, &b);
    light(3, 0, 0, 7, &c);
    lb->_color = sf::Color(255, 0, 51);
    lb->setActive(false);
    lb->setActive(false);
    EXPECT_EQ(activeLightCount, 2);
    lb->setActive(true);
    EXPECT_EQ(activeLightCount, 3);
    b->setRotation(0, 1, 0, 90);
    renderFrame();
    EXPECT_FLOAT_EQ(lightBlockData[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(lightBlockData[1].position[0], 3.0f);
    const LightData& rec = lightBlockData[2];
    EXPECT_FLOAT_EQ(rec.position[0], 2.0f);
    // Eye space of the camera at z = -2 looking along +z: x mirrored, z = -(distance ahead).
    EXPECT_NEAR(rec.eyePosition[0], -2.0f, 1e-5);
    EXPECT_NEAR(rec.eyePosition[2], -2.0f, 1e-5);
    EXPECT_NEAR(rec.direction[0], 1.0f, 1e-5);  // z axis turned 90 degrees about y
    EXPECT_NEAR(rec.color[0], 1.0f, 1e-6);
    EXPECT_NEAR(rec.color[2], 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(rec.color[3], 6.0f);
    EXPECT_EQ(rec.kind, 1);
    EXPECT_FLOAT_EQ(rec.cosInner, -1.0f);
    EXPECT_FLOAT_EQ(rec.position[3], 0.0f);
    (void)cam;
    (void)a;
    (void)c;
}

TEST(RenderCamera, ProjectionIsGluPerspectiveAndUnusableValuesKeepTheLastOne) {
    game();
    CameraComponent camera;
    camera.setProjection(60.0f, 1600.0f / 900.0f, 0.1f, 1000.0f);
    float t = std::tan(60.0f * 0.017453292f / 2.0f);
    EXPECT_FLOAT_EQ(camera._projection[0][0], 1.0f / (1600.0f / 900.0f * t));
    EXPECT_FLOAT_EQ(camera._projection[1][1], 1.0f / t);
    EXPECT_FLOAT_EQ(camera._projection[2][2], -1000.1f / 999.9f);
    EXPECT_FLOAT_EQ(camera._projection[2][3], -1.0f);
    EXPECT_FLOAT_EQ(camera._projection[3][2], -200.0f / 999.9f);
    EXPECT_FLOAT_EQ(camera._projection[3][3], 0.0f);
    EXPECT_FLOAT_EQ(camera._width, static_cast<float>(kWidth));
    glm::mat4 kept = camera._projection;
    testing::internal::CaptureStdout();
    camera.setProjection(60.0f, INFINITY, 0.1f, 1000.0f);  // a height of 0
    camera.setProjection(0.0f, 1.0f, 0.1f, 1000.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(camera._projection, kept);
    EXPECT_NE(out.find("Camera projection not changed"), std::string::npos);
    EXPECT_EQ(mainCamera, &camera);
}

TEST(RenderLights, ReachMatchesTheShaderMeasure) {
    LightData spot{};
    spot.direction[2] = 1.0f;
    spot.color[3] = 10.0f;
    spot.cosInner = std::cos(glm::radians(20.0f));
    spot.cosOuter = std::cos(glm::radians(58.0f));
    // Straight ahead at 5: cone 1, falloff (1 - 25/100)^2.
    EXPECT_FLOAT_EQ(lightReach(spot, {0, 0, 5}), 0.5625f);
    // 58 degrees or more off the axis: nothing. Beyond the radius: nothing.
    EXPECT_FLOAT_EQ(lightReach(spot, {std::sin(glm::radians(60.0f)), 0, std::cos(glm::radians(60.0f))}), 0.0f);
    EXPECT_FLOAT_EQ(lightReach(spot, {0, 0, 10.5f}), 0.0f);
    // Point light (both cosines -1): every direction, even behind.
    LightData point = spot;
    point.cosInner = point.cosOuter = -1.0f;
    EXPECT_FLOAT_EQ(lightReach(point, {0, 0, -5}), 0.5625f);
    // Equal cosines: a hard edge instead of a division by zero. Radius 0: nothing, no NaN.
    LightData hard = spot;
    hard.cosInner = hard.cosOuter = 0.9f;
    EXPECT_FLOAT_EQ(lightReach(hard, {0, 0, 5}), 0.5625f);
    EXPECT_FLOAT_EQ(lightReach(hard, {0, 5, 0.1f}), 0.0f);
    LightData none = point;
    none.color[3] = 0.0f;
    EXPECT_FLOAT_EQ(lightReach(none, {0, 0, 0}), 0.0f);
    // A negative radius: the same reach as its positive value (only r squared enters).
    LightData negative = spot;
    negative.color[3] = -10.0f;
    EXPECT_FLOAT_EQ(lightReach(negative, {0, 0, 5}), 0.5625f);
    EXPECT_FLOAT_EQ(lightReach(negative, {0, 0, 10.5f}), 0.0f);
}

// "setFluorEmission" and "setFluorReaction" from a script; objects without a fluorescent
// material and short argument lists leave everything as it was.
TEST_F(RenderScene, ScriptsSetTheFluorescentGlow) {
    const std::string dir = RenderEnvironment::get().dir;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    writeFile(dir + "/lua/components/glow.lua",
              "function start() parent:setFluorEmission(1, 0.5, 0.25, 3); parent:setFluorReaction(-2.7) end");
    writeFile(dir + "/lua/components/short.lua",
              "function start() parent:setFluorEmission(9, 9); parent:setFluorReaction() end");
    writeFile(dir + "/lua/components/plain.lua",
              "function start() parent:setFluorEmission(1, 1, 1, 1); parent:setFluorReaction(5); print('plain ok') end");
    auto* glowing = new FluorescentMaterial("white.png", "black.png", "flat.png");
    auto* untouched = new FluorescentMaterial("white.png", "black.png", "flat.png");
    GameObject* a = mesh("cube.obj", glowing, 0, 0, 3);
    a->addComponent(new LuaComponent("glow.lua"));
    GameObject* b = mesh("cube.obj", untouched, 0, 0, 3);
    b->addComponent(new LuaComponent("short.lua"));
    GameObject* c = mesh("cube.obj", lit("white.png"), 0, 0, 3);
    c->addComponent(new LuaComponent("plain.lua"));
    testing::internal::CaptureStdout();
    renderFrame();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(glowing->_glow, glm::vec4(1.0f, 0.5f, 0.25f, 3.0f));
    EXPECT_FLOAT_EQ(glowing->_selectionMult, -2.0f);  // truncated toward zero
    EXPECT_EQ(untouched->_glow, glm::vec4(0.0f, 0.1f, 0.02f, 2.0f));
    EXPECT_FLOAT_EQ(untouched->_selectionMult, 0.0f);
    EXPECT_NE(out.find("plain ok"), std::string::npos) << out;
}

// The pass skips meshes wholly outside the view, but their triangles still count in the title's
// figure: every mesh adds its triangles once per camera pass, drawn or not. A material's very
// first draw is made anyway (the driver prepares its code for it then, not when it comes into view).
TEST_F(RenderScene, MeshesOutsideTheViewAreNotDrawnButCounted) {
    camera();
    light(0, 0, 0, 50);
    mesh("cube.obj", lit("white.png"), 0, 0, 4);
    mesh("cube.obj", lit("white.png"), 0, 0, -4);   // behind the camera
    mesh("cube.obj", lit("white.png"), 40, 0, 4);   // far to the side
    mesh("cube.obj", lit("white.png"), 0, 0, 2000);  // beyond the far plane
    game().frame();
    EXPECT_EQ(triangleCount, 4 * 12);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    renderPass();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint drawn = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &drawn);
    glDeleteQueries(1, &query);
    EXPECT_EQ(drawn, 12u) << "only the cube ahead is drawn";
    EXPECT_EQ(triangleCount, 2 * 4 * 12) << "all four, in the frame's pass and in the pass read here";
}

// Translucent meshes are drawn after the opaque ones, whatever the scene order: a translucent
// quad made before the wall behind it still lets the wall through.
TEST_F(RenderScene, TranslucentMeshesBlendOverOpaqueOnesMadeAfterThem) {
    camera();
    light(0, 0, 0, 50);
    mesh("quad.obj", new TransparencyMaterial("halfwhite.png", "black.png", "flat.png"), 0, 0, 2);
    mesh("wall.obj", lit("red.png"), 0, 0, 5);
    Frame f = renderFrame();
    sf::Color through = f.centre();
    EXPECT_GT(through.r, 150) << describe(through);
    EXPECT_TRUE(through.g > 70 && through.g < 190) << describe(through);
}

// A draw is made when the walk reaches the mesh component: a script after it on the same object
// that moves the object or removes the mesh component in that pass's "onrender" changes the
// picture from the next pass on. The removed component is retired, not freed, until the deletion
// phase, so its draw touches nothing freed (the sanitizer build checks that).
TEST_F(RenderScene, ChangesLaterInThePassShowFromTheNextPass) {
    const std::string dir = RenderEnvironment::get().dir;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct Case {
        const char* script;
        const char* change;
    };
    const Case cases[] = {{"moveaway.lua", "parent:setPos(40, 0, 4)"},
                          {"unmesh.lua", "parent:removeComponent('mesh')"},
                          {"swap.lua", "parent:removeComponent('mesh') parent:addComponent('mesh', 'cube.obj', 'red.png', 'black.png', 'flat.png')"}};
    for (const Case& c : cases) {
        writeFile(dir + "/lua/components/" + c.script,
                  std::string("local passes = 0\nfunction onrender() passes = passes + 1 if passes == 2 then ") + c.change +
                      " end end");
        camera();
        light(0, 0, 0, 50);
        GameObject* cube = mesh("cube.obj", lit("white.png"), 0, 0, 4);
        cube->addComponent(new LuaComponent(c.script));
        game().frame();  // the first pass: the script starts counting
        sf::Color changing = renderPass().centre();
        EXPECT_TRUE(changing.r > 60 && changing.g > 60 && changing.b > 60) << c.script << " " << describe(changing);
        sf::Color after = renderPass().centre();
        if (std::string(c.script) == "swap.lua") {
            EXPECT_TRUE(after.r > 60 && after.g < 20) << c.script << " " << describe(after);
        } else {
            EXPECT_TRUE(dark(after)) << c.script << " " << describe(after);
        }
        clearScene();
    }
}

// Lights made, switched on or off by a script's "onrender" change the picture from that moment
// of the pass on: a mesh queued before the change is drawn with the lights it had when the walk
// reached it (as with its world matrix), a mesh queued after it with the new ones. Two white
// cubes, the first left of the script's object in the walk, the second after it: the script
// changes the lights in its second pass.
TEST_F(RenderScene, LightsChangedLaterInThePassLightOnlyTheDrawsAfterTheChange) {
    const std::string dir = RenderEnvironment::get().dir;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct Case {
        const char* name;
        const char* change;
        // Which cube is lit in the pass of the change and in the pass after it.
        bool firstDuring, secondDuring, firstAfter, secondAfter;
    };
    const Case cases[] = {
        {"off", "gameObject.find('lamp'):setActive(false)", true, false, false, false},
        {"on", "gameObject.find('spare'):setActive(true)", false, true, true, true},
        {"made", "gameObject.find('spare'):addComponent('light', 1, 1, 1, 50)", false, true, true, true},
        // Three lights, the lamp last: a light before it switched off moves it to another record.
        {"one of three off", "gameObject.find('far'):setActive(false)", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir + "/lua/components/switch.lua",
                  std::string("local passes = 0\nfunction onrender() passes = passes + 1 if passes == 2 then ") +
                      c.change + " end end");
        camera();
        GameObject *lamp = nullptr, *spare = nullptr, *far = nullptr, *farther = nullptr;
        light(40, 0, 0, 1, &farther);  // both far away, lighting nothing
        light(-40, 0, 0, 1, &far);
        far->setName("far");
        const bool lampLit = std::string(c.name) == "off" || std::string(c.name) == "one of three off";
        light(0, 0, 0, 50, &lamp)->setActive(lampLit);
        lamp->setName("lamp");
        LightComponent* spareLight = light(0, 0, 0, 50, &spare);
        spare->setName("spare");
        if (std::string(c.name) == "made")
            spare->removeComponent(spareLight);
        else
            spare->setActive(false);
        mesh("cube.obj", lit("white.png"), 1.2f, 0, 4);
        object(0, 0, 2)->addComponent(new LuaComponent("switch.lua"));
        mesh("cube.obj", lit("white.png"), -1.2f, 0, 4);
        game().frame();  // the first pass: the script starts counting
        // +x shows on the left: the first cube's front face is centred at window x 19.5, the
        // second's at 76.5.
        Frame during = renderPass(), after = renderPass();
        auto lit = [](sf::Color col) { return col.r > 60 && col.g > 60 && col.b > 60; };
        EXPECT_EQ(lit(during.at(20, 48)), c.firstDuring) << describe(during.at(20, 48));
        EXPECT_EQ(lit(during.at(76, 48)), c.secondDuring) << describe(during.at(76, 48));
        EXPECT_EQ(lit(after.at(20, 48)), c.firstAfter) << describe(after.at(20, 48));
        EXPECT_EQ(lit(after.at(76, 48)), c.secondAfter) << describe(after.at(76, 48));
        // The CPU copy of the block ends the pass with the lights then active (what the
        // mannequins read in the next frame): no record of the light switched off.
        if (std::string(c.name) == "one of three off") {
            for (int32_t j = 0; j < lightsInBlock(); ++j) EXPECT_NE(lightBlockData[j].position[0], -40.0f) << j;
        }
        (void)farther;
        clearScene();
    }
}

TEST(RenderDrawQueue, BoxesOutsideTheClipPlanes) {
    std::array<glm::vec3, 8> box;
    for (int k = 0; k < 8; ++k) box[k] = glm::vec3(k & 4 ? 1 : -1, k & 2 ? 1 : -1, k & 1 ? 1 : -1);
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    auto at = [&](float x, float y, float z) { return projection * glm::translate(glm::mat4(1.0f), {x, y, z}); };
    EXPECT_FALSE(drawqueue::outsideView(at(0, 0, -10), box));
    EXPECT_FALSE(drawqueue::outsideView(at(0, 0, 0), box));       // the camera inside the box
    EXPECT_FALSE(drawqueue::outsideView(at(6.5f, 0, -10), box));  // its edge just in view
    EXPECT_TRUE(drawqueue::outsideView(at(0, 0, 10), box));       // behind
    EXPECT_TRUE(drawqueue::outsideView(at(8, 0, -10), box));      // beside
    EXPECT_TRUE(drawqueue::outsideView(at(0, -8, -10), box));     // below
    EXPECT_TRUE(drawqueue::outsideView(at(0, 0, -200), box));     // beyond the far plane
}

TEST(RenderDrawQueue, LightsWhoseRadiusEndsBeforeTheBoxAreLeftOut) {
    const LightData saved[3] = {lightBlockData[0], lightBlockData[1], lightBlockData[2]};
    const int32_t savedCount = activeLightCount;
    activeLightCount = 3;
    auto place = [](int j, float x, float radius) {
        lightBlockData[j] = LightData{};
        lightBlockData[j].position[0] = x;
        lightBlockData[j].color[3] = radius;
    };
    place(0, 3, 2.5f);  // 2 from the box: reaches it
    place(1, 3, 2.0f);  // ends exactly at the box: its measure there is 0
    place(2, 0.5f, 0);  // inside, but radius 0 reaches nothing
    EXPECT_EQ(drawqueue::lightsNotReaching({0, 0, 0}, {1, 1, 1}), 0b110u);
    place(1, -20, 30);
    EXPECT_EQ(drawqueue::lightsNotReaching({0, 0, 0}, {1, 1, 1}), 0b100u);
    for (int j = 0; j < 3; ++j) lightBlockData[j] = saved[j];
    activeLightCount = savedCount;
}

// The pass draws opaque meshes in scene order, whatever their distance (so which of two coplanar
// surfaces wins never changes as the camera moves), then the translucent ones in scene order. A
// mesh at a NaN position (a script may set one) takes its turn like any other.
TEST_F(RenderScene, OpaqueDrawsKeepSceneOrderTranslucentOnesFollow) {
    static std::vector<std::string> drawn;
    struct Opaque : SpecularMaterial {
        std::string name;
        explicit Opaque(std::string n) : SpecularMaterial("white.png", "black.png", "flat.png", 0), name(std::move(n)) {}
        void render(MeshComponent* m, CameraComponent* c) override {
            drawn.push_back(name);
            SpecularMaterial::render(m, c);
        }
    };
    struct Translucent : TransparencyMaterial {
        std::string name;
        explicit Translucent(std::string n) : TransparencyMaterial("halfwhite.png", "black.png", "flat.png"), name(std::move(n)) {}
        void render(MeshComponent* m, CameraComponent* c) override {
            drawn.push_back(name);
            TransparencyMaterial::render(m, c);
        }
    };
    GameObject* eye = camera();
    light(0, 0, 0, 50);
    mesh("cube.obj", new Opaque("far"), 0, 0, 9);
    mesh("cube.obj", new Translucent("glass far"), 0, 0, 8);
    mesh("cube.obj", new Opaque("near"), 1, 0, 3);
    mesh("cube.obj", new Translucent("glass near"), 0, 0, 2);
    GameObject* lost = mesh("cube.obj", new Opaque("nan"), 0, 0, 5);
    mesh("cube.obj", new Opaque("middle"), -1, 0, 6);
    game().frame();
    lost->setPos(std::nanf(""), 0, 5);
    const std::vector<std::string> expected = {"far", "near", "nan", "middle", "glass far", "glass near"};
    // From the front, looking along +z, and from behind the farthest, looking back.
    for (float z : {0.0f, 12.0f}) {
        eye->setPos(0, 0, z);
        eye->setRotation(0, 1, 0, z == 0.0f ? 0.0f : 180.0f);
        game().frame();
        drawn.clear();
        renderPass();
        EXPECT_EQ(drawn, expected) << "camera at z " << z;
    }
}

TEST(RenderDrawQueue, NegativeRadiusReachesLikeItsPositiveValue) {
    const LightData saved = lightBlockData[0];
    const int32_t savedCount = activeLightCount;
    activeLightCount = 1;
    lightBlockData[0] = LightData{};
    lightBlockData[0].position[0] = 3;
    lightBlockData[0].color[3] = -2.5f;
    EXPECT_EQ(drawqueue::lightsNotReaching({0, 0, 0}, {1, 1, 1}), 0u);
    lightBlockData[0].color[3] = -2.0f;
    EXPECT_EQ(drawqueue::lightsNotReaching({0, 0, 0}, {1, 1, 1}), 1u);
    lightBlockData[0] = saved;
    activeLightCount = savedCount;
}
