// The component factory behind "addComponent" / "removeComponent", driven from Lua the way a
// script calls it, without a window: type-name hashes, the argument forms of every type, the
// defaults, too few values and values that are no numbers, and removal order.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <filesystem>
#include <functional>
#include <lua.hpp>
#include <string>
#include <unistd.h>

#include <GL/glew.h>

#include "GameObject.h"
#include "GlContext.h"
#include "RecordingComponent.h"
#include "Settings.h"
#include "Registry.h"
#include "ScreenDrawables.h"
#include "components/BoxCollider.h"
#include "components/CameraComponent.h"
#include "components/CameraRayComp.h"
#include "components/CapsuleCollider.h"
#include "components/LightComponent.h"
#include "components/LightFluorComp.h"
#include "components/LuaComponent.h"
#include "components/MannequinTriggerComp.h"
#include "components/PlayerControls.h"
#include "components/SoundComponent.h"
#include "components/SphereCollider.h"
#include "components/SpriteComponent.h"
#include "components/TextComponent.h"
#include "core/PhysicsWorld.h"
#include "lua/Binding.h"
#include "lua/ComponentFactory.h"
#include "lua/ComponentMethods.h"
#include "lua/NearestNames.h"

using namespace orv;

namespace {

Registry& reg() { return Registry::instance(); }

template <class T>
std::vector<T*> all(GameObject* o) {
    std::vector<T*> out;
    for (StaticBehaviour* c : o->getComponents())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

class Factory : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createPhysicsWorld(); }

    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        luaL_newmetatable(L, "orv.gameObject");
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        static const luaL_Reg methods[] = {{"addComponent", luaAddComponent},
                                           {"removeComponent", luaRemoveComponent},
                                           {"setText", luaSetText},
                                           {nullptr, nullptr}};
        luaL_setfuncs(L, methods, 0);
        lua_pop(L, 1);
        obj = new GameObject(nullptr);
        pushObject(L, obj);
        lua_setglobal(L, "obj");
    }

    void TearDown() override {
        lua_close(L);
        for (int i = 0; i < 2; ++i) {
            reg().registerAndStart();
            for (GameObject* root : reg()._rootObjects.snapshot())
                if (root->_state == 1) reg().destroy(root, true);
            reg().processDeletion();
        }
        EXPECT_TRUE(screenDrawables.empty());
    }

    // Runs a chunk; returns its error message, "" when it ran, and what it printed in `out`.
    std::string lua(const std::string& code) {
        testing::internal::CaptureStdout();
        std::string error;
        if (luaL_dostring(L, code.c_str()) != LUA_OK) {
            error = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        out = testing::internal::GetCapturedStdout();
        return error;
    }

    lua_State* L = nullptr;
    GameObject* obj = nullptr;
    std::string out;
};

}  // namespace

TEST(FactoryHash, EveryTableNameHasItsHash) {
    struct Entry {
        const char* name;
        uint32_t hash;
        ComponentType type;
    };
    const Entry table[] = {
        {"sound", 0x09CB48A6, ComponentType::Sound},
        {"light", 0x0AEB9DBB, ComponentType::Light},
        {"pointlight", 0x89C0D557, ComponentType::PointLight},
        {"spotlight", 0xAED75123, ComponentType::SpotLight},
        {"mesh", 0x7C71AA76, ComponentType::Mesh},
        {"meshcollider", 0x0AFB1B00, ComponentType::MeshCollider},
        {"boxcollider", 0x271E9F46, ComponentType::BoxCollider},
        {"spherecollider", 0xAEF634AA, ComponentType::SphereCollider},
        {"capsulecollider", 0xC98D0C2E, ComponentType::CapsuleCollider},
        {"lua", 0x0B87343D, ComponentType::Lua},
        {"camera", 0x4EF9E27C, ComponentType::Camera},
        {"raycast", 0x39D64E2A, ComponentType::Raycast},
        {"sprite", 0x4615C48C, ComponentType::Sprite},
        {"text", 0x7C737A38, ComponentType::Text},
        {"mannequin", 0x2B622DEF, ComponentType::Mannequin},
        {"controls", 0xFD120B71, ComponentType::Controls},
    };
    for (const Entry& e : table) {
        EXPECT_EQ(componentTypeHash(e.name), e.hash) << e.name;
        EXPECT_EQ(componentTypeOf(e.name), e.type) << e.name;
        EXPECT_STREQ(componentTypeName(e.type), e.name);
    }
    EXPECT_EQ(componentTypeHash(""), 5381u);
    // Characters are signed bytes, sign-extended: 0xE9 XORs 0xFFFFFFE9 into 33 x 5381.
    EXPECT_EQ(componentTypeHash("\xE9"), (33u * 5381u) ^ 0xFFFFFFE9u);
    EXPECT_EQ(componentTypeOf("fluorlight"), ComponentType::FluorLight);
    EXPECT_STREQ(componentTypeName(ComponentType::FluorLight), "fluorlight");
    EXPECT_FALSE(componentTypeOf(""));
    EXPECT_FALSE(componentTypeOf("Light"));
    EXPECT_FALSE(componentTypeOf("lights"));
}

// The names offered beside "Component did not exist": the nearest known names, ties together,
// none when nothing is within a third of the asked name's length.
TEST(FactoryHints, NearestNamesOfAType) {
    const std::vector<std::string> known = {"sound", "light", "pointlight", "spotlight", "sprite", "mesh", "lua"};
    struct Case {
        const char* asked;
        std::vector<std::string> near;
    };
    const Case cases[] = {
        {"lihgt", {"light"}},          // two letters swapped
        {"LIGHT", {"light"}},          // case only
        {"pointlights", {"pointlight"}},
        {"spotlite", {"spotlight", "sprite"}},  // equally near, in the table's order
        {"mesh_", {"mesh"}},
        {"lu", {"lua"}},
        {"banana", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestNames(c.asked, known), c.near) << c.asked;
    EXPECT_EQ(nameDistance("lihgt", "light"), 1u);
    EXPECT_EQ(nameDistance("abc", ""), 3u);
    EXPECT_EQ(nearestNames("x", {"a", "b", "c", "d"}).size(), 3u) << "at most three";
}

TEST_F(Factory, LightForms) {
    struct Case {
        const char* call;
        sf::Color color;
        float radius;
        float cosInner, cosOuter;
    };
    const float none = std::cos(3.1415927f);
    const Case cases[] = {
        {"'light', 5", {100, 100, 120, 255}, 5, none, none},
        {"'pointlight', 5", {100, 100, 120, 255}, 5, none, none},
        {"'light', 1, 0, 0, 5", {255, 0, 0, 255}, 5, none, none},
        // Three elements (name and two values): still the radius-only form.
        {"'light', 0.5, 5", {100, 100, 120, 255}, 5, none, none},
        // Five values: not the colour form either; the radius is the last one.
        {"'light', 9, 1, 1, 1, 7", {100, 100, 120, 255}, 7, none, none},
        // 1.5 x 255 = 382.5, truncated to 382, whose low byte is 126; -0.5 gives -127, byte 129.
        {"'light', 1.5, -0.5, 0.2, 3", {126, 129, 51, 255}, 3, none, none},
        {"'spotlight', 5", {180, 180, 140, 255}, 5, std::cos(0.17453292f), std::cos(0.48869219f)},
        {"'spotlight', 0, 1, 0, 8", {0, 255, 0, 255}, 8, std::cos(0.34906584f), std::cos(1.0122910f)},
        // Texts that are numbers count as numbers; 2 x 255 = 510 keeps its low byte 254.
        {"'light', '2', 1, '0', 4", {254, 255, 0, 255}, 4, none, none},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lua(std::string("obj:addComponent(") + c.call + ")"), "") << c.call;
        auto lights = all<LightComponent>(obj);
        ASSERT_EQ(lights.size(), 1u) << c.call;
        LightComponent* light = lights[0];
        EXPECT_EQ(light->_color, c.color) << c.call;
        EXPECT_EQ(light->_radius, c.radius) << c.call;
        EXPECT_EQ(light->_shaderParam, 0.0f) << c.call;
        EXPECT_EQ(light->_cosInner, c.cosInner) << c.call;
        EXPECT_EQ(light->_cosOuter, c.cosOuter) << c.call;
        obj->removeComponent(light);
    }
    // The spot cones in degrees: 10 and 28 with the radius alone, 20 and 58 with a colour.
    const struct {
        const char* call;
        double inner, outer;
    } cones[] = {{"'spotlight', 5", 10.0, 28.0}, {"'spotlight', 0, 1, 0, 8", 20.0, 58.0}};
    for (const auto& cone : cones) {
        ASSERT_EQ(lua(std::string("obj:addComponent(") + cone.call + ")"), "") << cone.call;
        LightComponent* light = all<LightComponent>(obj).at(0);
        EXPECT_NEAR(std::acos(double(light->_cosInner)) * 180.0 / M_PI, cone.inner, 1e-4) << cone.call;
        EXPECT_NEAR(std::acos(double(light->_cosOuter)) * 180.0 / M_PI, cone.outer, 1e-4) << cone.call;
        obj->removeComponent(light);
    }
}

TEST_F(Factory, ColliderForms) {
    ASSERT_EQ(lua("obj:addComponent('boxcollider', 1, 2, 3, 10)"), "");
    ASSERT_EQ(lua("obj:addComponent('boxcollider', 99, 4, 5, 6, 7)"), "");  // five numbers: the last four
    ASSERT_EQ(lua("obj:addComponent('spherecollider', 0.5, 2)"), "");
    ASSERT_EQ(lua("obj:addComponent('capsulecollider', 0.3, 1.8, 70)"), "");
    auto boxes = all<BoxCollider>(obj);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->_size[0], 1.0f);
    EXPECT_EQ(boxes[0]->_size[1], 2.0f);
    EXPECT_EQ(boxes[0]->_size[2], 3.0f);
    EXPECT_EQ(boxes[0]->_mass, 10.0f);
    EXPECT_EQ(boxes[1]->_size[0], 4.0f);
    EXPECT_EQ(boxes[1]->_size[2], 6.0f);
    EXPECT_EQ(boxes[1]->_mass, 7.0f);
    auto* sphere = obj->getComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->_radius, 0.5f);
    EXPECT_EQ(sphere->_mass, 2.0f);
    auto* capsule = obj->getComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->_radius, 0.3f);
    EXPECT_EQ(capsule->_height, 1.8f);
    EXPECT_EQ(capsule->_mass, 70.0f);
}

TEST_F(Factory, TypesWithoutValuesAndTheirDefaults) {
    for (const char* type : {"camera", "raycast", "mannequin", "controls", "fluorlight"})
        ASSERT_EQ(lua(std::string("obj:addComponent('") + type + "')"), "") << type;
    ASSERT_EQ(lua("obj:addComponent('sound', 'nothing.wav')"), "");
    ASSERT_EQ(lua("obj:addComponent('lua', 'missing.lua')"), "");
    EXPECT_EQ(obj->getComponents().size(), 7u);
    EXPECT_NE(obj->getComponent<CameraComponent>(), nullptr);
    EXPECT_EQ(mainCamera, obj->getComponent<CameraComponent>());
    ASSERT_NE(obj->getComponent<CameraRayComp>(), nullptr);
    EXPECT_EQ(obj->getComponent<CameraRayComp>()->_distance, 5.0f);
    EXPECT_NE(obj->getComponent<MannequinTriggerComp>(), nullptr);
    EXPECT_NE(obj->getComponent<PlayerControls>(), nullptr);
    EXPECT_NE(obj->getComponent<SoundComponent>(), nullptr);
    EXPECT_NE(obj->getComponent<LuaComponent>(), nullptr);
    auto* fluor = obj->getComponent<LightFluorComp>();
    ASSERT_NE(fluor, nullptr);
    EXPECT_EQ(fluor->_glowColor[0], 0.0f);
    EXPECT_EQ(fluor->_glowColor[1], 0.1f);
    EXPECT_EQ(fluor->_glowColor[2], 0.02f);
    EXPECT_EQ(fluor->_level, 2.0f);
    EXPECT_EQ(fluor->_gain, 0.8f);
    EXPECT_EQ(fluor->_decay, 0.02f);
    // Extra values before a type's own ones are ignored.
    ASSERT_EQ(lua("obj:addComponent('camera', 1, 2, 3)"), "");
    EXPECT_EQ(all<CameraComponent>(obj).size(), 2u);
}

// Every component made by a type name tells that name back (the inspector lists components by
// it): "light" for both point light names, "spotlight" for a light with a cone. A component no
// type name makes has none.
TEST_F(Factory, EveryComponentTellsTheTypeNameThatMadeIt) {
    // A mesh component's material builds its program: that needs GL.
    auto context = test::makeGlContext();
    ASSERT_EQ(glewInit(), GLEW_OK);
    const std::string game = std::string(ORV_SOURCE_DIR) + "/game/";
    setSetting("meshDir", game + "meshes/");
    setSetting("texDir", game + "textures/");
    setSetting("shaderDir", game + "shaders/");
    const struct {
        const char* call;
        const char* name;
    } cases[] = {
        {"'sound', 'nothing.wav'", "sound"},
        {"'light', 5", "light"},
        {"'pointlight', 1, 0, 0, 5", "light"},
        {"'spotlight', 5", "spotlight"},
        {"'mesh', 'error.obj', 'error.dds', 'error.dds', 'error.dds'", "mesh"},
        {"'mesh', 'glow', 'error.obj', 'error.dds', 'error.dds', 'error.dds'", "mesh"},
        {"'meshcollider', 'error.obj'", "meshcollider"},
        {"'boxcollider', 1, 1, 1, 1", "boxcollider"},
        {"'spherecollider', 1, 1", "spherecollider"},
        {"'capsulecollider', 1, 2, 1", "capsulecollider"},
        {"'lua', 'missing.lua'", "lua"},
        {"'camera'", "camera"},
        {"'raycast'", "raycast"},
        {"'text', 'Hi'", "text"},
        {"'mannequin'", "mannequin"},
        {"'controls'", "controls"},
        {"'fluorlight'", "fluorlight"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lua(std::string("obj:addComponent(") + c.call + ")"), "") << c.call;
        std::vector<StaticBehaviour*> components = obj->getComponents();
        ASSERT_EQ(components.size(), 1u) << c.call;
        const char* name = componentTypeNameOf(*components[0]);
        ASSERT_NE(name, nullptr) << c.call;
        EXPECT_STREQ(name, c.name) << c.call;
        obj->removeComponent(components[0]);
        reg().processDeletion();
    }
    std::vector<std::string> log;
    test::RecordingComponent engineMade("engine-made", &log);
    EXPECT_EQ(componentTypeNameOf(engineMade), nullptr);
}

TEST_F(Factory, UnknownNamesAndNil) {
    for (const char* call : {"'nothing'", "''", "", "'light', nil, 5", "'Text', 'x'"}) {
        ASSERT_EQ(lua(std::string("obj:addComponent(") + call + ")"), "") << call;
        EXPECT_EQ(out, "Component did not exist\n") << call;
    }
    for (const char* call : {"'nothing'", "''", ""}) {
        ASSERT_EQ(lua(std::string("obj:removeComponent(") + call + ")"), "") << call;
        EXPECT_EQ(out, "Component did not exist\n") << call;
    }
    EXPECT_TRUE(obj->getComponents().empty());
    // A known type the object lacks: nothing happens, nothing is printed.
    ASSERT_EQ(lua("obj:removeComponent('sound')"), "");
    EXPECT_EQ(out, "");
    // A self value that is no object is Lua's argument error, not a crash.
    EXPECT_NE(lua("obj.addComponent(nil, 'light', 5)"), "");
    EXPECT_NE(lua("obj.removeComponent(42, 'light')"), "");
}

TEST_F(Factory, TooFewValuesAndTextForNumbersAreLuaErrors) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"'boxcollider', 1, 2", "addComponent: \"boxcollider\" needs size x, size y, size z and mass, found 2 value(s)"},
        {"'light'", "addComponent: \"light\" needs a radius (or red, green, blue, radius), found 0 value(s)"},
        {"'spotlight'", "found 0 value(s)"},
        {"'mesh', 'a.obj', 'd.png', 's.png'", "addComponent: \"mesh\" needs mesh, diffuse, specular and normal names"},
        {"'spherecollider', 1", "\"spherecollider\" needs radius and mass, found 1 value(s)"},
        {"'capsulecollider', 1, 2", "found 2 value(s)"},
        {"'sound'", "\"sound\" needs a sound file name"},
        {"'meshcollider'", "\"meshcollider\" needs a mesh file name"},
        {"'lua'", "\"lua\" needs a script name"},
        {"'sprite'", "\"sprite\" needs a texture file name"},
        {"'text'", "\"text\" needs a text"},
        {"'boxcollider', 1, 'abc', 3, 10", "addComponent: \"boxcollider\" needs a number for size y, found \"abc\""},
        {"'spherecollider', 1, '2kg'", "needs a number for mass, found \"2kg\""},
        {"'light', 'red', 0, 0, 5", "needs a number for red, found \"red\""},
        {"'light', 'far'", "needs a number for radius, found \"far\""},
    };
    for (const Case& c : cases) {
        std::string error = lua(std::string("obj:addComponent(") + c.call + ")");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.call << " gave: " << error;
        EXPECT_EQ(out, "") << c.call;
    }
    EXPECT_TRUE(obj->getComponents().empty());
    // The failing call abandons only itself: the script goes on after a protected call.
    ASSERT_EQ(lua("local ok = pcall(obj.addComponent, obj, 'boxcollider', 1) obj:addComponent('light', 4)"), "");
    EXPECT_EQ(all<LightComponent>(obj).size(), 1u);
}

TEST_F(Factory, RemoveTakesTheFirstOfTheClass) {
    ASSERT_EQ(lua("obj:addComponent('light', 1, 0, 0, 5) obj:addComponent('spotlight', 0, 0, 1, 6)"), "");
    auto lights = all<LightComponent>(obj);
    ASSERT_EQ(lights.size(), 2u);
    ASSERT_EQ(lua("obj:removeComponent('light')"), "");
    ASSERT_EQ(all<LightComponent>(obj).size(), 1u);
    EXPECT_EQ(all<LightComponent>(obj)[0], lights[1]);
    // Any of the three light names finds the LightComponent.
    ASSERT_EQ(lua("obj:removeComponent('pointlight')"), "");
    EXPECT_TRUE(all<LightComponent>(obj).empty());
    ASSERT_EQ(lua("obj:removeComponent('light')"), "");
    EXPECT_EQ(out, "");

    // Each class by its own name; colliders by their exact class.
    ASSERT_EQ(lua("obj:addComponent('spherecollider', 1, 1) obj:addComponent('boxcollider', 1, 1, 1, 1)"), "");
    ASSERT_EQ(lua("obj:removeComponent('boxcollider')"), "");
    EXPECT_EQ(obj->getComponent<BoxCollider>(), nullptr);
    EXPECT_NE(obj->getComponent<SphereCollider>(), nullptr);
    ASSERT_EQ(lua("obj:addComponent('fluorlight') obj:addComponent('controls') obj:removeComponent('fluorlight')"), "");
    EXPECT_EQ(obj->getComponent<LightFluorComp>(), nullptr);
    EXPECT_NE(obj->getComponent<PlayerControls>(), nullptr);
}

TEST_F(Factory, TextsAndSetText) {
    ASSERT_EQ(lua("obj:addComponent('text', 'Hello')"), "");
    auto* text = obj->getComponent<TextComponent>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->_text.getCharacterSize(), 50u);
    EXPECT_EQ(text->_text.getString().toAnsiString(), "Hello");
    EXPECT_EQ(text->_text.getStyle(), sf::Text::Bold);
    EXPECT_EQ(text->_text.getFillColor(), sf::Color::White);
    EXPECT_EQ(text->_text.getOutlineColor(), sf::Color(0, 0, 120, 255));
    EXPECT_EQ(text->_text.getOutlineThickness(), 3.0f);
    EXPECT_EQ(text->_text.getFont(), &defaultFont);
    ASSERT_EQ(screenDrawables.size(), 1u);
    EXPECT_EQ(screenDrawables[0], &text->_text);

    // "setText" changes the first text; a number is taken as its text form.
    ASSERT_EQ(lua("obj:setText('World') obj:setText(42)"), "");
    EXPECT_EQ(all<TextComponent>(obj).size(), 1u);
    EXPECT_EQ(text->_text.getString().toAnsiString(), "42");
    EXPECT_NE(lua("obj:setText()").find("setText: needs a text, found 0 argument(s)"), std::string::npos);
    // Bytes that are not UTF-8 are one character each, taken as Latin-1: bytes from 0x80 up are
    // kept, not dropped. UTF-8 is decoded.
    const struct {
        const char* call;
        std::basic_string<sf::Uint32> shown;
    } texts[] = {
        {"obj:setText('caf\\233')", {'c', 'a', 'f', 0xE9}},
        {"obj:setText('\\128\\255x')", {0x80, 0xFF, 'x'}},
        {"obj:setText('\\195\\169')", {0xE9}},  // the two UTF-8 bytes of one character
    };
    for (const auto& t : texts) {
        ASSERT_EQ(lua(t.call), "") << t.call;
        EXPECT_EQ(text->_text.getString().toUtf32(), t.shown) << t.call;
    }

    // On an object without a text, "setText" makes one at the constructor's size 24.
    auto* other = new GameObject(nullptr);
    pushObject(L, other);
    lua_setglobal(L, "other");
    ASSERT_EQ(lua("other:setText('Second')"), "");
    auto* second = other->getComponent<TextComponent>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->_text.getCharacterSize(), 24u);
    EXPECT_EQ(second->_text.getString().toAnsiString(), "Second");
    ASSERT_EQ(screenDrawables.size(), 2u);
}

// "util.textSize" measures the characters "setText" shows: both read the bytes the same way
// (UTF-8, or Latin-1 when they are not UTF-8), so accented text is measured (and centred) as it is
// drawn.
TEST(TextMeasure, MeasuresTheCharactersSetTextShows) {
    ASSERT_TRUE(defaultFont.loadFromFile(ORV_SOURCE_DIR "/game/fonts/arial.ttf"));
    TextComponent text;
    for (const char* bytes : {"plain", "caf\xE9", "\xC5ngstr\xF6m", "\xE9\xE8\xEA\xEB", "\xFF\xD7", "\xC3\xA9",
                              "Pi\xC3\xA8" "ces", "\xCE\xA9\xD0\x96"}) {
        text.setText(bytes);
        sf::FloatRect drawn = text._text.getLocalBounds();
        sf::FloatRect measured = TextComponent::measure(bytes, text._text.getCharacterSize());
        EXPECT_GT(measured.width, 0.0f) << bytes;
        EXPECT_FLOAT_EQ(measured.width, drawn.width) << bytes;
        EXPECT_FLOAT_EQ(measured.height, drawn.height) << bytes;
        EXPECT_FLOAT_EQ(measured.left, drawn.left) << bytes;
        EXPECT_FLOAT_EQ(measured.top, drawn.top) << bytes;
    }
}

TEST_F(Factory, TextsLeaveTheScreenListHoweverTheyGo) {
    // Three texts on one object; removing the first keeps the others in place and in order.
    ASSERT_EQ(lua("obj:addComponent('text', 'a') obj:addComponent('text', 'b') obj:addComponent('text', 'c')"), "");
    auto texts = all<TextComponent>(obj);
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(lua("obj:removeComponent('text')"), "");
    ASSERT_EQ(screenDrawables.size(), 2u);
    EXPECT_EQ(screenDrawables[0], &texts[1]->_text);
    EXPECT_EQ(screenDrawables[1], &texts[2]->_text);
    // A text deleted without onDestroy (never attached) takes itself off the list too.
    auto* loose = new TextComponent();
    EXPECT_EQ(screenDrawables.size(), 3u);
    delete loose;
    EXPECT_EQ(screenDrawables.size(), 2u);
    // Deleting the object removes the rest (TearDown checks the list is empty).
}

TEST_F(Factory, TextAndSpritePlacedAtTheMirroredLocalPosition) {
    obj->setPos(100, 40, 5);
    ASSERT_EQ(lua("obj:addComponent('text', 'off the left edge') obj:addComponent('sprite', 'no/such.png')"), "");
    EXPECT_EQ(out, "Error loading texture: no/such.png\n");
    auto* text = obj->getComponent<TextComponent>();
    auto* sprite = obj->getComponent<SpriteComponent>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->_sprite.getTexture(), nullptr);  // empty, no assertion
    EXPECT_EQ(text->_text.getPosition(), sf::Vector2f(0, 0));
    reg().registerAndStart();
    EXPECT_EQ(text->_text.getPosition(), sf::Vector2f(-100, 40));
    EXPECT_EQ(sprite->_sprite.getPosition(), sf::Vector2f(-100, 40));
    // Placed once: moving the object later does not move them.
    obj->setPos(-100, 40, 0);
    reg().registerAndStart();
    EXPECT_EQ(text->_text.getPosition(), sf::Vector2f(-100, 40));
    ASSERT_EQ(screenDrawables.size(), 2u);
}

TEST(SpriteTextures, SharedPerNameAndRetriedAfterFailure) {
    char pattern[] = "/tmp/orv-sprite-XXXXXX";
    std::string dir = mkdtemp(pattern);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadSpriteTexture(dir + "/later.png"), nullptr);
    EXPECT_EQ(loadSpriteTexture(dir + "/later.png"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error loading texture: " + dir + "/later.png\nError loading texture: " + dir + "/later.png\n");
    sf::Image image;
    image.create(6, 4, sf::Color::Green);
    ASSERT_TRUE(image.saveToFile(dir + "/later.png"));
    sf::Texture* texture = loadSpriteTexture(dir + "/later.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(loadSpriteTexture(dir + "/later.png"), texture);
    {
        SpriteComponent a(dir + "/later.png"), b(dir + "/later.png");
        EXPECT_EQ(a._sprite.getTexture(), texture);
        EXPECT_EQ(b._sprite.getTexture(), texture);
        EXPECT_EQ(a._sprite.getOrigin(), sf::Vector2f(3, 2));
        EXPECT_EQ(a._sprite.getTextureRect(), sf::IntRect(0, 0, 6, 4));
        EXPECT_EQ(screenDrawables.size(), 2u);
    }
    EXPECT_TRUE(screenDrawables.empty());
    std::filesystem::remove_all(dir);
}

TEST(PlayerControlsStart, RemovesTheStartScreen) {
    auto* startScreen = new GameObject(nullptr);
    startScreen->setName("StartS");
    auto* child = new GameObject(startScreen);
    auto* player = new GameObject(nullptr);
    reg().registerAndStart();
    player->addComponent(new PlayerControls());
    player->addComponent(new PlayerControls());
    testing::internal::CaptureStdout();
    reg().registerAndStart();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(startScreen->_state, 2);
    EXPECT_EQ(child->_state, 2);
    // The second finds the queued object again; the registry says so.
    EXPECT_EQ(printed,
              "Tried to delete an object that is already marked for deletion, but not ready to be deleted yet!\n");
    reg().processDeletion();
    EXPECT_EQ(reg().findObject("StartS"), nullptr);
    EXPECT_EQ(reg()._allObjects.size(), 1u);
    // Without a start screen, another start does nothing.
    player->addComponent(new PlayerControls());
    reg().registerAndStart();
    EXPECT_EQ(reg()._allObjects.size(), 1u);
    reg().destroy(player, true);
    reg().processDeletion();
}
