// Software rasterisers recognised by the engine: on Mesa's llvmpipe (what a desktop without a GPU
// or a plain Xvfb gives) textures get no anisotropic filtering, which would multiply the cost of
// every textured pixel, and the console says so once; other drivers keep the strongest filtering.
#include <gtest/gtest.h>
#include <GL/glew.h>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Window/Context.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "GameFolder.h"
#include "GlContext.h"
#include "core/GraphicsDriver.h"
#include "core/Texture.h"

using namespace orv;
using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// The driver offers what it really has: no extension is hidden by the environment (Mesa reads
// the override when the process's first context is made, so this runs before any test).
const bool kDriverUnmasked = [] {
    setenv("MESA_EXTENSION_OVERRIDE", "", 1);
    return true;
}();

TEST(GraphicsDriver, SoftwareRasterisersAreToldByTheRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Apple M1)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

// What the engine chooses for a driver, whatever driver this machine has: software rasterisers
// get no anisotropic filtering and one start-up line; other drivers the strongest they offer (at
// least 1, also when they offer none) and no line.
TEST(GraphicsDriver, AnisotropyAndTheStartUpLineFollowTheRendererString) {
    struct Case {
        const char* renderer;
        float offered;
        float anisotropy;
        bool reported;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 16.f, 1.f, true},
        {"softpipe", 16.f, 1.f, true},
        {"Mesa DRI swrast", 0.f, 1.f, true},
        {"GDI Generic", 2.f, 1.f, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 16.f, 16.f, false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", 16.f, 16.f, false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", 8.f, 8.f, false},
        {"virgl (Apple M1)", 0.f, 1.f, false},
        {"", 4.f, 4.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(anisotropyFor(c.renderer, c.offered), c.anisotropy);
        const std::string line = driverReport(c.renderer);
        if (c.reported) EXPECT_EQ(line, std::string("Software rasteriser (") + c.renderer + "): anisotropic filtering off");
        else EXPECT_EQ(line, "");
    }
}

TEST(GraphicsDriver, TexturesOnLlvmpipeGetNoAnisotropicFiltering) {
    ASSERT_TRUE(kDriverUnmasked);
    auto context = makeGlContext();
    ASSERT_EQ(glewInit(), GLEW_OK);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLfloat offered = 0.f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &offered);
    if (renderer.find("llvmpipe") == std::string::npos || offered <= 1.f)
        GTEST_SKIP() << "needs llvmpipe offering anisotropic filtering; the driver is " << renderer;

    const fs::path dir = fs::temp_directory_path() / ("orv-driver-" + std::to_string(getpid()));
    fs::create_directories(dir);
    sf::Image picture;
    picture.create(8, 8, sf::Color(200, 100, 50));
    ASSERT_TRUE(picture.saveToFile((dir / "plain.png").string()));

    testing::internal::CaptureStdout();
    std::unique_ptr<Texture> first(Texture::load((dir / "plain.png").string()));
    std::unique_ptr<Texture> second(Texture::load((dir / "plain.png").string()));
    const std::string out = testing::internal::GetCapturedStdout();
    fs::remove_all(dir);
    ASSERT_NE(first, nullptr) << out;
    ASSERT_NE(second, nullptr) << out;

    for (const Texture* t : {first.get(), second.get()}) {
        glBindTexture(GL_TEXTURE_2D, t->_id);
        GLfloat anisotropy = 0.f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_FLOAT_EQ(anisotropy, 1.f);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The loader says nothing about it (the engine's start-up report does).
    EXPECT_EQ(out.find("Software rasteriser"), std::string::npos) << out;
}

TEST(GraphicsDriver, TheEngineSaysOnceThatItLeavesAnisotropyOff) {
    // The engine as a user starts it on a display of their own: nothing hides the extension.
    GameFolder game;
    game.scene(R"LUA(
function init()
  local cam = gameObject.new()
  cam:addComponent("camera")
  local o = gameObject.new()
  o:setPos(0, 0, 4)
  o:addComponent("mesh", "missing.obj", "missing.png", "missing.png", "missing.png")
  local driver = gameObject.new()
  driver:addComponent("lua", "driver.lua")
end
)LUA");
    game.component("driver.lua", "frame = 0\nfunction update() frame = frame + 1 if frame == 3 then util.exitGame() end end\n");
    EngineRun run = game.run(60, "MESA_EXTENSION_OVERRIDE=");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    std::string line;
    int count = 0;
    for (std::size_t at = run.out.find("Software rasteriser ("); at != std::string::npos;
         at = run.out.find("Software rasteriser (", at + 1)) {
        line = run.out.substr(at, run.out.find('\n', at) - at);
        ++count;
    }
    if (run.out.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "not on llvmpipe";
    EXPECT_EQ(count, 1) << run.out;
    EXPECT_NE(line.find("llvmpipe"), std::string::npos) << line;
    EXPECT_NE(line.find("): anisotropic filtering off"), std::string::npos) << line;
}

}  // namespace
