// "mesh" and "meshcollider" through the factory, with a window for the GL assets: the two forms
// of "mesh", the five material kinds, an unknown kind.
#include "components/MeshCollider.h"
#include "components/MeshComponent.h"
#include "core/FluorescentMaterial.h"
#include "core/ResourceCache.h"
#include "core/SpecularMaterial.h"
#include "core/TransparencyMaterial.h"
#include "lua/ComponentFactory.h"
#include "render_support.h"

using namespace orv;
using namespace orv::test;

namespace {

// The argument list as the string reader hands it over: last argument first.
std::vector<std::string> call(std::initializer_list<std::string> scriptOrder) {
    return std::vector<std::string>(std::rbegin(scriptOrder), std::rend(scriptOrder));
}

}  // namespace

TEST(FactoryMesh, FormsAndMaterialKinds) {
    game();
    auto* o = new GameObject(nullptr);
    const std::string names[] = {"quad.obj", "white.png", "black.png", "flat.png"};
    auto add = [&](std::initializer_list<std::string> head) {
        std::vector<std::string> script(head);
        script.insert(script.end(), std::begin(names), std::end(names));
        std::vector<std::string> args(script.rbegin(), script.rend());
        testing::internal::CaptureStdout();
        EXPECT_EQ(addComponentByName(o, args), "");
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("did not exist"), std::string::npos) << printed;
        auto components = o->getComponents();
        return components.empty() ? nullptr : dynamic_cast<MeshComponent*>(components.back());
    };

    MeshComponent* plain = add({"mesh"});
    MeshComponent* specular = add({"mesh", "specular"});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(specular, plain);
    // The two forms make equal components: same mesh, a specular material without overlays.
    EXPECT_EQ(plain->_meshName, "quad.obj");
    EXPECT_NE(plain->_mesh, nullptr);
    EXPECT_EQ(plain->_mesh, specular->_mesh);
    for (MeshComponent* m : {plain, specular}) {
        auto* material = dynamic_cast<SpecularMaterial*>(m->_material);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->_debug, 0);
    }
    auto* debug = dynamic_cast<SpecularMaterial*>(add({"mesh", "debug"})->_material);
    ASSERT_NE(debug, nullptr);
    EXPECT_NE(debug->_debug, 0);
    auto* glow = dynamic_cast<FluorescentMaterial*>(add({"mesh", "glow"})->_material);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->_reactionMult, 1.0f);
    auto* emit = dynamic_cast<FluorescentMaterial*>(add({"mesh", "emit"})->_material);
    ASSERT_NE(emit, nullptr);
    EXPECT_EQ(emit->_reactionMult, 0.0f);
    EXPECT_NE(dynamic_cast<TransparencyMaterial*>(add({"mesh", "transparent"})->_material), nullptr);
    // Extra values before the kind are ignored.
    EXPECT_NE(dynamic_cast<TransparencyMaterial*>(add({"mesh", "x", "y", "transparent"})->_material), nullptr);
    ASSERT_EQ(o->getComponents().size(), 7u);

    // A kind that is none of the five makes nothing and says nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(addComponentByName(o, call({"mesh", "shiny", "quad.obj", "white.png", "black.png", "flat.png"})), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(o->getComponents().size(), 7u);

    // "meshcollider" takes its mesh from the cache; removal finds it by its class.
    EXPECT_EQ(addComponentByName(o, call({"meshcollider", "quad.obj"})), "");
    auto* collider = o->getComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->_sourceMesh, ResourceCache::getMesh("quad.obj"));
    EXPECT_EQ(collider->_mass, 0.0f);
    removeComponentByName(o, call({"meshcollider"}));
    EXPECT_EQ(o->getComponent<MeshCollider>(), nullptr);
    removeComponentByName(o, call({"mesh"}));
    EXPECT_EQ(o->getComponents().size(), 6u);
    EXPECT_EQ(o->getComponent<MeshComponent>(), specular);
    game().frame();  // registers the object, so that clearing the scene frees it
    clearScene();
}
