// The mesh and texture caches: once-only loading, the error lines, the fallbacks, and a fallback
// that is itself missing.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <SFML/Window/Context.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "GlContext.h"
#include "../tools/dds_writer.h"
#include "Settings.h"
#include "core/Mesh.h"
#include "core/ResourceCache.h"
#include "core/Texture.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// The caches live for the whole process, so every test of this file shares one asset folder
// (with copies of the game's fallback assets) and uses names of its own.
class Cache : public testing::Test {
protected:
    static void SetUpTestSuite() {
        _dir = fs::temp_directory_path() / ("orv-cache-" + std::to_string(::getpid()));
        fs::create_directories(_dir / "meshes");
        fs::create_directories(_dir / "textures");
        fs::create_directories(_dir / "empty");
        // Fallback assets of its own, so the test does not wait for the game's generated ones:
        // a two-triangle square and a 64 x 64 checker.
        std::ofstream(_dir / "meshes/error.obj") << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                    "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";
        const auto dds = ddswrite::encode(ddswrite::checker(64, 8, {255, 0, 255, 255}, {0, 0, 0, 255}), ddswrite::Format::DXT1, true);
        std::ofstream(_dir / "textures/error.dds", std::ios::binary).write(reinterpret_cast<const char*>(dds.data()), std::streamsize(dds.size()));
        std::ofstream(_dir / "meshes/tri.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n";
        std::ofstream(_dir / "meshes/bad.obj") << "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 7/1/1\n";
    }
    static void TearDownTestSuite() { fs::remove_all(_dir); }

    void SetUp() override {
        _context = orv::test::makeGlContext();
        ASSERT_EQ(glewInit(), GLEW_OK);
        setSetting("meshDir", dir("meshes/"));
        setSetting("texDir", dir("textures/"));
    }

    static std::string dir(const std::string& sub) { return (_dir / sub).string(); }

    template <class F>
    static std::string output(F&& f) {
        testing::internal::CaptureStdout();
        f();
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<sf::Context> _context;
    static fs::path _dir;
};
fs::path Cache::_dir;

}  // namespace

TEST_F(Cache, SameNameLoadsOnceAndSharesTheMesh) {
    Mesh *first = nullptr, *second = nullptr;
    const std::string out = output([&] {
        first = ResourceCache::getMesh("tri.obj");
        second = ResourceCache::getMesh("tri.obj");
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(count(out, "Loading "), 1) << out;
    EXPECT_EQ(first->_indices.size(), 3u);
    // Another spelling of the same file is another entry and another copy.
    EXPECT_NE(ResourceCache::getMesh("./tri.obj"), first);
}

TEST_F(Cache, MissingOrBrokenMeshGivesTheFallbackAndOneErrorLine) {
    Mesh* fallback = ResourceCache::getMesh("error.obj");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->_indices.size(), 6u);

    for (const std::string name : {"nothere.obj", "bad.obj"}) {
        Mesh *first = nullptr, *again = nullptr;
        const std::string out = output([&] { first = ResourceCache::getMesh(name); });
        const std::string later = output([&] { again = ResourceCache::getMesh(name); });
        EXPECT_EQ(first, fallback) << name;
        EXPECT_EQ(again, fallback) << name;
        // The mesh line names the full path: the directory value and the name joined as they are.
        EXPECT_EQ(count(out, "Error loading mesh: " + dir("meshes/") + name + "\n"), 1) << out;
        EXPECT_EQ(later, "") << "a failed name is not tried again";
    }
}

TEST_F(Cache, DirectoryWithoutSeparatorRunsIntoTheName) {
    setSetting("meshDir", dir("meshes"));
    const std::string out = output([] { ResourceCache::getMesh("tri2.obj"); });
    EXPECT_NE(out.find("Error loading mesh: " + dir("meshes") + "tri2.obj\n"), std::string::npos) << out;
}

TEST_F(Cache, MissingTextureGivesTheFallbackAndNamesOnlyTheName) {
    Texture *first = nullptr, *again = nullptr;
    const std::string out = output([&] { first = ResourceCache::getTexture("Mannequin/Nothing.dds"); });
    const std::string later = output([&] { again = ResourceCache::getTexture("Mannequin/Nothing.dds"); });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, ResourceCache::getTexture("error.dds"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(count(out, "Error loading Texture: Mannequin/Nothing.dds\n"), 1) << out;
    EXPECT_EQ(count(out, "Loaded texture of type DDS: " + dir("textures/") + "error.dds\n"), 1) << out;
    EXPECT_EQ(later, "");
    EXPECT_EQ(first->_size, glm::vec2(64, 64));
}

// A fresh cache whose folder lacks the fallback: the request yields null with one clear line,
// and the fallback is not chased without end.
TEST_F(Cache, MissingFallbackGivesNullWithoutEndlessLookups) {
    // Kept for the whole run like the engine's own caches (which are never freed).
    static AssetCache<Mesh>& meshes = *new AssetCache<Mesh>({"meshDir", "error.obj", "Error loading mesh: ", true, &Mesh::loadObj});
    setSetting("meshDir", dir("empty/"));
    Mesh* result = reinterpret_cast<Mesh*>(1);
    const std::string out = output([&] { result = meshes.get("wall.obj"); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(count(out, "Error loading mesh: " + dir("empty/") + "wall.obj\n"), 1) << out;
    EXPECT_EQ(count(out, "Error loading mesh: " + dir("empty/") + "error.obj\n"), 1) << out;
    EXPECT_EQ(count(out, "Fallback asset is missing too: " + dir("empty/") + "error.obj"), 1) << out;
    // Later requests stay quiet and null.
    const std::string later = output([&] { result = meshes.get("door.obj"); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(count(later, "Fallback asset is missing too"), 0) << later;
    EXPECT_EQ(count(later, "error.obj"), 0) << later;
}
