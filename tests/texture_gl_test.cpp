// Texture loading with a real GL context (Mesa under Xvfb): the ".png" to ".dds" preference and
// its messages, the orientation of every format read back from GL, mipmaps and sampling state.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "GlContext.h"
#include "../tools/dds_writer.h"
#include "core/GraphicsDriver.h"
#include "core/Texture.h"

using namespace orv::ddswrite;
using orv::Texture;
namespace fs = std::filesystem;

namespace {

class TextureGL : public testing::Test {
protected:
    void SetUp() override {
        _context = orv::test::makeGlContext();
        ASSERT_EQ(glewInit(), GLEW_OK);
        _dir = fs::temp_directory_path() / ("orv-texture-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string path(const std::string& name) const { return (_dir / name).string(); }
    void writeDds(const std::string& name, const std::vector<uint8_t>& bytes) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void writePng(const std::string& name, const Picture& picture) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        sf::Image image;
        image.create(picture.width, picture.height, reinterpret_cast<const sf::Uint8*>(picture.pixels.data()));
        ASSERT_TRUE(image.saveToFile(path(name)));
    }

    // Loads through Texture::load and returns the texture and what it printed.
    std::pair<std::unique_ptr<Texture>, std::string> load(const std::string& fullPath) const {
        testing::internal::CaptureStdout();
        std::unique_ptr<Texture> texture(Texture::load(fullPath));
        return {std::move(texture), testing::internal::GetCapturedStdout()};
    }

    // Level `level` as GL holds it, row 0 first (GL's row 0 is the bottom of the picture).
    static std::vector<Rgba> texels(const Texture& t, int level = 0) {
        glBindTexture(GL_TEXTURE_2D, t._id);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        std::vector<Rgba> out(size_t(w) * size_t(h));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    std::unique_ptr<sf::Context> _context;
    fs::path _dir;
};

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// 8x8, top half red, bottom half blue: every 4x4 block is one colour, so all encoders are exact.
Picture redOverBlue() {
    Picture p(8, 8, kBlue);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 8; ++x) p.at(x, y) = kRed;
    return p;
}

bool near(const Rgba& a, const Rgba& b) {
    auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

}  // namespace

TEST_F(TextureGL, PngNameWithDdsCounterpartLoadsTheDds) {
    writeDds("wall.dds", encode(redOverBlue(), Format::DXT1));
    writePng("wall.png", redOverBlue());
    auto [texture, out] = load(path("wall.png"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(out, "PNG texture found, attempting to load DDS counterpart instead: " + path("wall.dds") +
                       "\nLoaded texture of type DDS: " + path("wall.dds") + "\n");
    EXPECT_EQ(texture->_size, glm::vec2(8, 8));
}

TEST_F(TextureGL, PngNameWithoutCounterpartFallsBackToPng) {
    writePng("wall.png", redOverBlue());
    auto [texture, out] = load(path("wall.png"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(out, "PNG texture found, attempting to load DDS counterpart instead: " + path("wall.dds") +
                       "\nFallback to the old PNG system, attempting to load as PNG\nLoaded texture of type PNG: " +
                       path("wall.png") + "\n");
}

TEST_F(TextureGL, FailuresPrintTheirLinesAndGiveNull) {
    writeDds("broken.dds", {'n', 'o', 'p', 'e'});
    writeDds("a.dds/wall.dds", encode(redOverBlue(), Format::DXT5));
    struct Case {
        std::string name;
        std::string out;
        bool loads;
    };
    const Case cases[] = {
        {"missing.png",
         "PNG texture found, attempting to load DDS counterpart instead: " + path("missing.dds") +
             "\nFallback to the old PNG system, attempting to load as PNG\nPNG could not be loaded: " + path("missing.png") + "\n",
         false},
        {"broken.dds", "not a DDS file\n", false},
        {"missing.dds", "Texture file cannot be opened: " + path("missing.dds") + "\n", false},
        {"photo.jpg", "", false},
        // The first ".png" anywhere in the path is the one rewritten, here a directory's.
        {"a.png/wall.dds",
         "PNG texture found, attempting to load DDS counterpart instead: " + path("a.dds/wall.dds") +
             "\nLoaded texture of type DDS: " + path("a.dds/wall.dds") + "\n",
         true},
    };
    for (const Case& c : cases) {
        auto [texture, out] = load(path(c.name));
        EXPECT_EQ(bool(texture), c.loads) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

// What a person checks on screen: the top of the picture is at the top. GL's row 0 is the
// bottom, so it must hold the picture's bottom colour for every format but BC7, which is drawn
// as stored (its files are stored bottom row first).
TEST_F(TextureGL, EveryFormatComesOutTheRightWayUp) {
    const Format formats[] = {Format::DXT1, Format::DXT3, Format::DXT5, Format::BGRA32, Format::RGBA32,
                              Format::BGRX32, Format::BGR24, Format::RGB24, Format::BC7};
    for (Format format : formats) {
        const std::string name = "f" + std::to_string(int(format)) + ".dds";
        writeDds(name, encode(redOverBlue(), format));
        auto [texture, out] = load(path(name));
        ASSERT_TRUE(texture) << out;
        const std::vector<Rgba> px = texels(*texture);
        ASSERT_EQ(px.size(), 64u);
        const Rgba bottomRow = px[0], topRow = px[63];
        if (format == Format::BC7) {
            EXPECT_TRUE(near(bottomRow, kRed) && near(topRow, kBlue)) << "BC7 stays as stored";
        } else {
            EXPECT_TRUE(near(bottomRow, kBlue) && near(topRow, kRed)) << name << ": row 0 is " << int(bottomRow.r) << ","
                                                                      << int(bottomRow.g) << "," << int(bottomRow.b);
        }
    }
    writePng("p.png", redOverBlue());
    auto [png, out] = load(path("p.png"));
    ASSERT_TRUE(png);
    const std::vector<Rgba> px = texels(*png);
    EXPECT_TRUE(near(px[0], kBlue) && near(px[63], kRed)) << "PNG";

    // Luminance (read back as red only): the grey of blue at the bottom, of red at the top.
    writeDds("l.dds", encode(redOverBlue(), Format::L8));
    auto [grey, greyOut] = load(path("l.dds"));
    ASSERT_TRUE(grey) << greyOut;
    const std::vector<Rgba> l = texels(*grey);
    EXPECT_EQ(l[0].r, (255 + 5) / 10);
    EXPECT_EQ(l[63].r, (255 * 3 + 5) / 10);
}

TEST_F(TextureGL, MipmapsAreGeneratedOrTakenFromTheFile) {
    writeDds("none.dds", encode(redOverBlue(), Format::DXT1, false));
    auto [generated, out1] = load(path("none.dds"));
    ASSERT_TRUE(generated);
    // A generated chain reaches 1 x 1 and agrees with the picture's average there.
    const std::vector<Rgba> smallest = texels(*generated, 3);
    ASSERT_EQ(smallest.size(), 1u);
    EXPECT_NEAR(smallest[0].r, 128, 20);
    EXPECT_NEAR(smallest[0].b, 128, 20);

    // A file whose levels are all different colours: each level shows its own.
    std::vector<uint8_t> file = header(8, 8, Format::BGRA32, 4);
    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (unsigned level = 0; level < 4; ++level) {
        std::vector<uint8_t> bytes = encodeLevel(Picture(8 >> level, 8 >> level, colours[level]), Format::BGRA32);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    writeDds("levels.dds", file);
    auto [levels, out2] = load(path("levels.dds"));
    ASSERT_TRUE(levels) << out2;
    for (int level = 0; level < 4; ++level) EXPECT_EQ(texels(*levels, level)[0], colours[level]) << "level " << level;

    // Sampling state: trilinear, strongest anisotropy (none on a software rasteriser).
    glBindTexture(GL_TEXTURE_2D, levels->_id);
    GLint minFilter = 0, magFilter = 0;
    // A driver without the extension refuses both queries and leaves these values as they are.
    GLfloat anisotropy = 1.f, maxAnisotropy = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // The strongest anisotropy the driver offers; a driver without the extension has none set, and
    // a software rasteriser (llvmpipe here) gets none either.
    const bool software = orv::isSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(anisotropy, maxAnisotropy >= 1.f && !software ? maxAnisotropy : 1.f);
}

TEST_F(TextureGL, ShortMipmapChainStillSamples) {
    // Three of the four levels of an 8x8 picture: sampling stops at the last level held, so the
    // texture is complete (an incomplete one would read back and draw black).
    std::vector<uint8_t> file = header(8, 8, Format::RGBA32, 3);
    for (unsigned level = 0; level < 3; ++level) {
        std::vector<uint8_t> bytes = encodeLevel(Picture(8 >> level, 8 >> level, kRed), Format::RGBA32);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    writeDds("short.dds", file);
    auto [texture, out] = load(path("short.dds"));
    ASSERT_TRUE(texture) << out;
    glBindTexture(GL_TEXTURE_2D, texture->_id);
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(maxLevel, 2);
}
