// The game's generated assets (tools/assetgen, run by the build into game/): every mesh and
// texture loads through the engine's own loaders, the mannequin poses are distinct figures that
// fit their collider, textures come out the right way up with a full mipmap chain, every sound is
// a 16-bit PCM WAV, and the generator rebuilds the same bytes.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <SFML/Window/Context.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <unistd.h>

#include "GlContext.h"
#include "core/Mesh.h"
#include "core/Texture.h"

namespace fs = std::filesystem;
using orv::Mesh;
using orv::Texture;

namespace {

const fs::path kGame = fs::path(ORV_SOURCE_DIR) / "game";

std::vector<fs::path> filesWithExtension(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

bool allFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const char* kMissing = "game assets missing: build the game_assets target (tools/assetgen) first";

class GameAssetsGL : public testing::Test {
protected:
    void SetUp() override {
        _context = orv::test::makeGlContext();
        ASSERT_EQ(glewInit(), GLEW_OK);
    }
    std::unique_ptr<sf::Context> _context;
};

std::unique_ptr<Mesh> loadQuietly(const fs::path& p) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh> mesh(Mesh::loadObj(p.string()));
    testing::internal::GetCapturedStdout();
    return mesh;
}

}  // namespace

TEST_F(GameAssetsGL, EveryMeshLoadsWithFiniteTangents) {
    auto meshes = filesWithExtension(kGame / "meshes", ".obj");
    ASSERT_GE(meshes.size(), 12u) << kMissing;
    for (const fs::path& p : meshes) {
        SCOPED_TRACE(p.string());
        std::unique_ptr<Mesh> mesh = loadQuietly(p);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->_indices.size(), 0u);
        EXPECT_EQ(mesh->_indices.size() % 3, 0u);
        EXPECT_TRUE(std::all_of(mesh->_tangents.begin(), mesh->_tangents.end(), allFinite));
        // Every triangle faces where its normals point (counter-clockwise fronts; backs are culled).
        for (size_t i = 0; i < mesh->_indices.size(); i += 3) {
            const glm::vec3 a = mesh->_vertices[mesh->_indices[i]], b = mesh->_vertices[mesh->_indices[i + 1]],
                            c = mesh->_vertices[mesh->_indices[i + 2]];
            const glm::vec3 n = mesh->_normals[mesh->_indices[i]] + mesh->_normals[mesh->_indices[i + 1]] +
                                mesh->_normals[mesh->_indices[i + 2]];
            ASSERT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.f) << "triangle " << i / 3 << " is wound backwards";
        }
    }
}

// Eleven distinct poses, standing on y = -0.9 (centred on the collider), facing +z; pose 1, the
// pose a mannequin starts in, fits an upright capsule of radius 0.35 and height 1.8.
TEST_F(GameAssetsGL, MannequinPosesAreDistinctAndFitTheirCollider) {
    std::vector<std::unique_ptr<Mesh>> poses;
    for (int i = 1; i <= 11; ++i) {
        fs::path p = kGame / "meshes" / "Mannequin" / ("Mannequin_" + std::to_string(i) + ".obj");
        ASSERT_TRUE(fs::exists(p)) << kMissing << ": " << p;
        poses.push_back(loadQuietly(p));
        ASSERT_NE(poses.back(), nullptr) << p;
        const Mesh& m = *poses.back();
        float lowest = 1e9f;
        for (const glm::vec3& v : m._vertices) lowest = std::min(lowest, v.y);
        EXPECT_NEAR(lowest, -0.9f, 1e-3f) << "pose " << i << " does not stand on y = -0.9";
    }
    for (size_t i = 0; i < poses.size(); ++i)
        for (size_t j = i + 1; j < poses.size(); ++j) {
            // Same topology (one jointed figure), different joint angles: positions must differ.
            const Mesh &a = *poses[i], &b = *poses[j];
            ASSERT_EQ(a._indices.size(), b._indices.size());
            float moved = 0.f;
            for (size_t k = 0; k < std::min(a._vertices.size(), b._vertices.size()); ++k)
                moved = std::max(moved, glm::length(a._vertices[k] - b._vertices[k]));
            EXPECT_GT(moved, 0.1f) << "poses " << i + 1 << " and " << j + 1 << " are nearly the same";
        }
    const Mesh& standing = *poses[0];
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& v : standing._vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
    EXPECT_GT(hi.y - lo.y, 1.7f);
    EXPECT_LT(hi.y - lo.y, 1.85f);
    for (const glm::vec3& v : standing._vertices) ASSERT_LT(std::hypot(v.x, v.z), 0.35f) << "outside the capsule";
    // Facing +z: the nose (the point of the head part farthest forward) lies at +z.
    float front = -1e9f, back = 1e9f;
    for (const glm::vec3& v : standing._vertices)
        if (v.y > 0.65f) front = std::max(front, v.z), back = std::min(back, v.z);
    EXPECT_GT(front, -back);
}

TEST_F(GameAssetsGL, EveryTextureLoadsWithItsFullMipChain) {
    auto textures = filesWithExtension(kGame / "textures", ".dds");
    ASSERT_GE(textures.size(), 4u) << kMissing;
    for (const char* name : {"error.dds", "Mannequin/Diffuse.dds", "Mannequin/Specular.dds", "Mannequin/Normal.dds"})
        EXPECT_TRUE(fs::exists(kGame / "textures" / name)) << name;
    for (const fs::path& p : textures) {
        SCOPED_TRACE(p.string());
        testing::internal::CaptureStdout();
        std::unique_ptr<Texture> t(Texture::load(p.string()));
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(t, nullptr) << out;
        const int w = int(t->_size.x), h = int(t->_size.y);
        const int levels = int(std::log2(std::max(w, h))) + 1;
        glBindTexture(GL_TEXTURE_2D, t->_id);
        GLint lastW = 0, lastH = 0, compressed = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels - 1, GL_TEXTURE_WIDTH, &lastW);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels - 1, GL_TEXTURE_HEIGHT, &lastH);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(lastW, 1);
        EXPECT_EQ(lastH, 1);
        EXPECT_TRUE(compressed);
        // The file itself carries every level (no level was left to the driver).
        std::vector<uint8_t> bytes = readBytes(p);
        ASSERT_GE(bytes.size(), 128u);
        EXPECT_EQ(le32(bytes, 28), uint32_t(levels));
    }
}

// The checker's top-left square is magenta; GL holds the bottom row first, so the first texel GL
// returns is the bottom-left square (black) and the last row starts magenta.
TEST_F(GameAssetsGL, ErrorTextureIsAMagentaCheckerTheRightWayUp) {
    testing::internal::CaptureStdout();
    std::unique_ptr<Texture> t(Texture::load((kGame / "textures" / "error.dds").string()));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(t, nullptr) << kMissing;
    const int w = int(t->_size.x), h = int(t->_size.y);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glBindTexture(GL_TEXTURE_2D, t->_id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    auto texel = [&](int x, int glRow) { return &rgba[(size_t(glRow) * size_t(w) + size_t(x)) * 4]; };
    const uint8_t* bottomLeft = texel(0, 0);
    const uint8_t* topLeft = texel(0, h - 1);
    EXPECT_LT(bottomLeft[0] + bottomLeft[1] + bottomLeft[2], 30);
    EXPECT_GT(topLeft[0], 240);
    EXPECT_LT(topLeft[1], 15);
    EXPECT_GT(topLeft[2], 240);
}

// Positional sounds go through ALUT (16-bit PCM); the music through SFML. All are plain RIFF WAVs.
TEST(GameAssets, EverySoundIsA16BitPcmWav) {
    auto sounds = filesWithExtension(kGame / "sounds", ".wav");
    ASSERT_GE(sounds.size(), 1u) << kMissing;
    std::set<std::string> names;
    for (const fs::path& p : sounds) {
        SCOPED_TRACE(p.string());
        names.insert(p.filename().string());
        std::vector<uint8_t> b = readBytes(p);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(le32(b, 16), 16u);
        EXPECT_EQ(le16(b, 20), 1u) << "not PCM";
        const uint16_t channels = le16(b, 22);
        EXPECT_TRUE(channels == 1 || channels == 2);
        EXPECT_EQ(le32(b, 24), 44100u);
        EXPECT_EQ(le32(b, 28), 44100u * channels * 2);
        EXPECT_EQ(le16(b, 32), channels * 2);
        EXPECT_EQ(le16(b, 34), 16u) << "not 16-bit";
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        EXPECT_EQ(le32(b, 40), b.size() - 44);
        // Not silent, not clipped flat: the peak lies between a whisper and full scale.
        int peak = 0;
        for (size_t i = 44; i + 1 < b.size(); i += 2) peak = std::max(peak, std::abs(int(int16_t(le16(b, i)))));
        EXPECT_GT(peak, 3000);
        // Sounds placed in space must be mono for OpenAL to position them; only the music is stereo.
        if (p.filename() != "ambient_drone.wav") {
            EXPECT_EQ(channels, 1u);
        }
    }
    for (const char* name : {"error.wav", "footstep.wav", "mannequin_scrape.wav", "ambient_drone.wav", "win.wav",
                             "lose.wav", "caught.wav", "click.wav"})
        EXPECT_TRUE(names.count(name)) << name;
}

// Running the generator again (into a scratch folder) gives byte-identical files.
TEST(GameAssets, GeneratorIsDeterministic) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    fs::path tool = self.parent_path().parent_path() / "tools" / "assetgen" / "assetgen";
    if (ec || !fs::exists(tool)) GTEST_SKIP() << "assetgen not built beside this test: " << tool;
    fs::path scratch = fs::temp_directory_path() / ("orv-assetgen-" + std::to_string(::getpid()));
    std::string command = "'" + tool.string() + "' '" + scratch.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(scratch)) {
        if (!e.is_regular_file()) continue;
        fs::path rel = fs::relative(e.path(), scratch);
        ASSERT_TRUE(fs::exists(kGame / rel)) << kMissing << ": " << rel;
        EXPECT_TRUE(readBytes(e.path()) == readBytes(kGame / rel)) << rel << " differs from a fresh run";
        ++compared;
    }
    fs::remove_all(scratch, ec);
    EXPECT_GT(compared, 40u);
}
