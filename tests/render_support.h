#pragma once
// The engine in this process, for rendering tests: a small window under Xvfb, generated meshes
// and textures in a temporary folder, and the back buffer read after a render pass.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game.h"
#include "GameObject.h"
#include "Registry.h"
#include "Settings.h"

namespace orv::test {

constexpr int kWidth = 96, kHeight = 96;

// One face of an OBJ: the square centre + n/2 +- u/2 +- v/2, counter-clockwise seen from n
// (u x v must equal n), with texture coordinates (0,0) at centre - u - v and (1,1) at + u + v.
struct ObjFace {
    float n[3], u[3], v[3];
};

inline std::string objText(const std::vector<ObjFace>& faces, float size, float offsetAlongNormal) {
    std::ostringstream out;
    out << "# generated\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    int base = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const ObjFace& face = faces[f];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            out << "v";
            for (int i = 0; i < 3; ++i)
                out << " " << face.n[i] * offsetAlongNormal + (su[k] * face.u[i] + sv[k] * face.v[i]) * size * 0.5f;
            out << "\n";
        }
        out << "vn " << face.n[0] << " " << face.n[1] << " " << face.n[2] << "\n";
        int nIndex = static_cast<int>(f) + 1;
        auto corner = [&](int k) {
            return std::to_string(base + k + 1) + "/" + std::to_string(k + 1) + "/" + std::to_string(nIndex);
        };
        out << "f " << corner(0) << " " << corner(1) << " " << corner(2) << "\n";
        out << "f " << corner(0) << " " << corner(2) << " " << corner(3) << "\n";
        base += 4;
    }
    return out.str();
}

// A unit cube centred on the origin.
inline std::string cubeObj() {
    return objText({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},
                   1.0f, 0.5f);
}

// A square of the given size in the object's x-y plane facing -z (towards a camera at the
// origin looking along +z): the picture's left edge lies at +x, which that camera shows on the
// left, and its top at +y.
inline std::string quadObj(float size) { return objText({{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}}, size, 0.0f); }

inline void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

inline void writePng(const std::string& path, unsigned w, unsigned h, sf::Color (*pixel)(unsigned x, unsigned y)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sf::Image image;
    image.create(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) image.setPixel(x, y, pixel(x, y));
    ASSERT_TRUE(image.saveToFile(path));
}

// The folder of generated assets; the Game is constructed once per process with settings that
// point at it. No "error.obj" or "error.dds" exists there, so failed assets stay null.
class RenderEnvironment {
public:
    static RenderEnvironment& get() {
        static RenderEnvironment* env = new RenderEnvironment();
        return *env;
    }
    std::string dir;

private:
    RenderEnvironment() {
        char pattern[] = "/tmp/orv-render-XXXXXX";
        dir = mkdtemp(pattern);
        // The environment lives for the whole process; its folder goes when the process ends.
        static struct Remover {
            std::string path;
            ~Remover() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        } remover{dir};
        writeFile(dir + "/meshes/cube.obj", cubeObj());
        writeFile(dir + "/meshes/quad.obj", quadObj(1.0f));
        writeFile(dir + "/meshes/wall.obj", quadObj(20.0f));
        // Picture quadrants as seen on screen: top-left red, top-right green, bottom-left blue,
        // bottom-right white (SFML rows run top to bottom).
        writePng(dir + "/textures/quadrants.png", 16, 16, [](unsigned x, unsigned y) {
            bool top = y < 8, left = x < 8;
            if (top) return left ? sf::Color(255, 0, 0) : sf::Color(0, 255, 0);
            return left ? sf::Color(0, 0, 255) : sf::Color(255, 255, 255);
        });
        writePng(dir + "/textures/white.png", 4, 4, [](unsigned, unsigned) { return sf::Color::White; });
        writePng(dir + "/textures/red.png", 4, 4, [](unsigned, unsigned) { return sf::Color(255, 0, 0); });
        writePng(dir + "/textures/halfwhite.png", 4, 4, [](unsigned, unsigned) { return sf::Color(255, 255, 255, 128); });
        writePng(dir + "/textures/black.png", 4, 4, [](unsigned, unsigned) { return sf::Color::Black; });
        writePng(dir + "/textures/flat.png", 4, 4, [](unsigned, unsigned) { return sf::Color(128, 128, 255); });
        setSetting("width", std::to_string(kWidth));
        setSetting("height", std::to_string(kHeight));
        setSetting("fov", "60");
        setSetting("windowname", "render test");
        setSetting("fullscreen", "0");
        setSetting("vsync", "0");
        setSetting("meshDir", dir + "/meshes/");
        setSetting("texDir", dir + "/textures/");
        setSetting("shaderDir", std::string(ORV_SOURCE_DIR) + "/game/shaders/");
        setSetting("sndDir", dir + "/sounds/");
    }
};

inline Game& game() {
    RenderEnvironment::get();
    return Game::instance();
}

// One frame (registration, starts, updates), then a render pass whose back buffer is read.
// Pixels are RGBA, rows bottom to top.
struct Frame {
    std::vector<unsigned char> rgba;
    sf::Color at(int x, int y) const {
        const unsigned char* p = &rgba[static_cast<std::size_t>((y * kWidth + x) * 4)];
        return sf::Color(p[0], p[1], p[2], p[3]);
    }
    sf::Color centre() const { return at(kWidth / 2, kHeight / 2); }
};

inline Frame renderPass() {
    Game& g = game();
    g.renderScene();
    Frame f;
    f.rgba.resize(static_cast<std::size_t>(kWidth * kHeight * 4));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    // ORV_RENDER_SAVE=<folder> keeps every frame read as a PNG, for a look by eye.
    if (const char* folder = std::getenv("ORV_RENDER_SAVE")) {
        static int count = 0;
        sf::Image image;
        image.create(kWidth, kHeight, f.rgba.data());
        image.flipVertically();
        image.saveToFile(std::string(folder) + "/frame" + std::to_string(count++) + ".png");
    }
    return f;
}

inline Frame renderFrame() {
    game().frame();
    return renderPass();
}

// Destroys every object and runs a frame, so the next test starts from an empty scene.
inline void clearScene() {
    Registry::instance().destroyAllSoft();
    game().frame();
}

inline std::string describe(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace orv::test
