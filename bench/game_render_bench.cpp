// The game's own scene (its scene.lua, meshes, textures and shaders) drawn at 1280 x 720 from a few
// fixed viewpoints, beside the same render pass with every material drawn by a flat shader that
// only fetches the diffuse texture: the raster floor under the lighting. A third shader fetches
// the three maps a lit fragment reads (diffuse, specular, normal) and does no lighting: the floor
// that the texture fetches alone set.
//
// Each iteration draws the view with the game's shaders, the flat ones and the map fetches, so the
// figures are taken side by side; the counters give the medians (lit_ms, flat_ms, maps_ms), the
// ratios lit / flat (ratio) and lit / maps (ratio_maps), and the overdraw (fragments that passed
// the depth test per pixel). The second argument sets the anisotropic filtering of every texture: off (0) or the
// driver's maximum (1), which is what the texture loader sets on a driver that is not a software
// rasteriser.
//
// In the same iterations: the lit frame at render scale 0.5 and 0.7 (drawn into the off-screen
// target and brought to the window's size by the default filter, included: lit50_ms, lit70_ms, and
// their ratios to the full-scale lit frame, scale50, scale70), the frame at 0.5 stretched plainly
// (lit50_bilinear_ms), the bilinear stretch alone (upscale_ms: an empty pass at 0.5, the picture
// stretched over the window) and the sharp filter alone (filter_ms, the same with the sharp
// filter). filter_share is what the sharp filter's pass adds to the frame at 0.5 beyond the plain
// stretch it replaces, (filter_ms - upscale_ms) / lit50_ms; sharp_share what choosing "sharp" adds
// to that frame altogether (the finer texture reads of the scene included),
// (lit50_ms - lit50_bilinear_ms) / lit50_ms.
//
// How close a scaled frame comes to the full-scale one: the SSIM of the luminance (11 x 11 Gaussian
// window of sigma 1.5, constants (0.01 x 255)^2 and (0.03 x 255)^2, averaged over the picture)
// between the full-scale lit frame and the same view at 0.5 stretched bilinearly (ssim_bilinear),
// at 0.5 with the sharp filter (ssim_filter), and at 0.6 stretched bilinearly (ssim_bilinear60).
// With ORV_BENCH_SHOTS=<folder> the frames compared are also saved there as PNG (view, scale,
// filter in the name), at 0.5 or at ORV_BENCH_SHOT_SCALE when that is set, from the rows without
// anisotropic filtering (as the game draws on a software rasteriser).
//
// With ORV_BENCH_GAME_WINDOW=1 the window is opened as the game opens it with its dynamic
// resolution: on a software rasteriser without multisampling (the figures of the stretch and the
// filter then are those of the game's scaled frames; the full-scale frames lose their
// multisampling).
//
// BM_TargetFormat compares formats of the off-screen target at scale 0.5 on the start view, each
// beside the full-scale lit frame of the same iterations (ratio): the figures its default was chosen by.
// Runs under a display: scripts/with-display.sh build/bench/game_render_bench
#include <GL/glew.h>
#include <SFML/Graphics/Image.hpp>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Game.h"
#include "GameObject.h"
#include "Settings.h"
#include "components/AbstractCollider.h"
#include "components/LuaComponent.h"
#include "components/MannequinTriggerComp.h"
#include "core/AbstractMaterial.h"
#include "core/RenderScale.h"
#include "core/SceneTarget.h"
#include "core/FluorescentMaterial.h"
#include "core/SpecularMaterial.h"
#include "core/TransparencyMaterial.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

const fs::path kSource = ORV_SOURCE_DIR;

// Player position (x, z) and head yaw in degrees (0 looks north along +z, 90 towards +x).
struct View {
    const char* name;
    float x, z, yaw;
};
const View kViews[] = {
    {"start", 0, 4, 0},
    {"lit-room", 0, 4, 32},  // down the corridor into the east room, in the flashlight
    {"exit", 0, 25, 0},
    // The autopilot's slowest stretches: towards the mannequin in the east room, and back down
    // the corridor from near the exit.
    {"east-mannequin", 0, 10.6f, 23},
    {"back-from-exit", 0.1f, 25.7f, 197},
};

const char* kFlatVertex = R"(#version 420
in vec3 vertex;
in vec2 uv;
uniform mat4 mvpMatrix;
out vec2 texCoord;
void main() {
    gl_Position = mvpMatrix * vec4(vertex, 1.0);
    texCoord = uv;
}
)";
const char* kFlatFragment = R"(#version 420
uniform sampler2D diffuseTexture;
in vec2 texCoord;
out vec4 fragColor;
void main() { fragColor = texture(diffuseTexture, texCoord); }
)";
// The fetches every lit fragment has to make, without any lighting: the three maps, summed.
const char* kMapsFragment = R"(#version 420
uniform sampler2D diffuseTexture;
uniform sampler2D specularTexture;
uniform sampler2D normalTexture;
in vec2 texCoord;
out vec4 fragColor;
void main() {
    fragColor = texture(diffuseTexture, texCoord) + texture(specularTexture, texCoord) * 0.5 +
                texture(normalTexture, texCoord) * 0.25;
}
)";

// Builds a material program from the flat shaders, with the lookups every material does.
struct FlatProgram : AbstractMaterial {
    void render(MeshComponent*, CameraComponent*) override {}
    static Program build(const char* fragment) {
        char pattern[] = "/tmp/orv-flat-XXXXXX";
        std::string dir = std::string(mkdtemp(pattern)) + "/";
        std::ofstream(dir + "flat.vs") << kFlatVertex;
        std::ofstream(dir + "flat.fs") << fragment;
        std::string shaderDir = getSetting("shaderDir");
        setSetting("shaderDir", dir);
        Program p;
        buildProgram(p, "flat.vs", "flat.fs", false);
        setSetting("shaderDir", shaderDir);
        fs::remove_all(dir);
        return p;
    }
};

struct Scene {
    GameObject* player = nullptr;
    GameObject* head = nullptr;
    decltype(SpecularMaterial::program) lit[3], flat, maps;

    Scene() {
        fs::current_path(kSource / "game");
        setSetting("width", "1280");
        setSetting("height", "720");
        setSetting("fov", "70");
        setSetting("fullscreen", "0");
        setSetting("vsync", "0");
        setSetting("windowname", "game render bench");
        setSetting("meshDir", "meshes/");
        setSetting("texDir", "textures/");
        setSetting("shaderDir", "shaders/");
        setSetting("sndDir", "sounds/");
        std::streambuf* saved = std::cout.rdbuf(nullptr);  // keep the load reports out of the figures
        if (std::getenv("ORV_BENCH_GAME_WINDOW") != nullptr) setSetting("targetFrameTime", "33");
        Game& game = Game::instance();
        setSetting("targetFrameTime", "");
        // The start-up of Game::run, without its loop.
        auto* loader = new GameObject(nullptr);
        loader->addComponent(new LuaComponent("../scene.lua"));
        game.frame();
        loader->getComponent<LuaComponent>()->callGlobal("init");
        game.destroy(loader, true);
        game.frame();
        game.frame();
        // The player is placed by the benchmark, and the mannequins stay where they stand.
        player = game.findObject("Player");
        head = game.findObject("Head");
        for (StaticBehaviour* c : player->getComponents())
            if (dynamic_cast<LuaComponent*>(c) != nullptr || dynamic_cast<AbstractCollider*>(c) != nullptr)
                player->removeComponent(c);
        for (const char* name : {"Mannequin East", "Mannequin West"})
            if (GameObject* m = game.findObject(name))
                if (auto* comp = m->getComponent<MannequinTriggerComp>()) m->removeComponent(comp);
        lit[0] = SpecularMaterial::program;
        lit[1] = TransparencyMaterial::program;
        lit[2] = FluorescentMaterial::program;
        flat = FlatProgram::build(kFlatFragment);
        maps = FlatProgram::build(kMapsFragment);
        std::cout.rdbuf(saved);
    }

    void place(const View& v) {
        player->setPos(v.x, 0.9f, v.z);
        head->setRotation(0, 1, 0, v.yaw);
        // A few frames: transforms refresh, the camera ray moves the flashlight's target.
        for (int i = 0; i < 6; ++i) Game::instance().frame();
    }

    enum Shaders { kLit, kFlat, kMaps };
    void use(Shaders which) {
        for (int i = 0; i < 3; ++i) {
            auto p = which == kLit ? lit[i] : which == kFlat ? flat : maps;
            (i == 0 ? SpecularMaterial::program : i == 1 ? TransparencyMaterial::program : FluorescentMaterial::program) = p;
        }
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

// Every texture the game loaded: anisotropy at the driver's maximum, or off.
void setAnisotropy(bool on) {
    GLfloat maxAnisotropy = 1.f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    for (GLuint t = 1; t < 4096; ++t) {
        if (!glIsTexture(t)) continue;
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, on ? std::max(1.f, maxAnisotropy) : 1.f);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Fragments that passed the depth test in one pass, per pixel of the window: the overdraw (the
// window is multisampled, so samples are divided by the samples a pixel has).
double fragmentsPerPixel() {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    Game::instance().renderScene();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    GLint perPixel = 1;
    glGetIntegerv(GL_SAMPLES, &perPixel);
    return samples / (1280.0 * 720.0 * std::max(1, perPixel));
}

double timePass() {
    auto t0 = std::chrono::steady_clock::now();
    Game::instance().renderScene();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The render scale the passes use, as the setting gives it, and the filter that brings a scaled
// picture to the window's size.
void useScale(const char* scale, const char* filter = "sharp") {
    setSetting("renderScale", scale);
    setSetting("upscaleFilter", filter);
    configureRenderScale();
}

// A lit pass at a render scale (bringing it to the window's size included).
double timeScaledPass(const char* scale, const char* filter = "sharp") {
    useScale(scale, filter);
    double ms = timePass();
    useScale("1");
    return ms;
}

// The stretch alone: the target at 0.5 cleared, then brought to the window's size.
double timeStretch(UpscaleFilter filter) {
    const sf::Vector2u size = Game::instance().getSize();
    auto t0 = std::chrono::steady_clock::now();
    if (sceneTarget().begin(size.x, size.y, 0.5f)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sceneTarget().present(size.x, size.y, filter);
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// ---- SSIM of the luminance ----

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // bottom row first, as GL reads it
};

// The lit pass at a scale and filter, read back from the window.
Frame drawFrame(const char* scale, const char* filter) {
    useScale(scale, filter);
    Game::instance().renderScene();
    useScale("1");
    const sf::Vector2u size = Game::instance().getSize();
    Frame f;
    f.width = static_cast<int>(size.x);
    f.height = static_cast<int>(size.y);
    f.rgba.resize(static_cast<std::size_t>(f.width) * f.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
    return f;
}

std::vector<double> luminance(const Frame& f) {
    std::vector<double> y(static_cast<std::size_t>(f.width) * f.height);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 0.299 * f.rgba[4 * i] + 0.587 * f.rgba[4 * i + 1] + 0.114 * f.rgba[4 * i + 2];
    return y;
}

// The 11 x 11 Gaussian window (sigma 1.5) applied to a picture, separably; only where the window
// lies inside the picture (the result is (width - 10) x (height - 10)).
std::vector<double> gaussian(const std::vector<double>& in, int width, int height) {
    constexpr int kRadius = 5;
    double kernel[2 * kRadius + 1], sum = 0;
    for (int i = -kRadius; i <= kRadius; ++i) sum += kernel[i + kRadius] = std::exp(-i * i / (2 * 1.5 * 1.5));
    for (double& k : kernel) k /= sum;
    const int w = width - 2 * kRadius, h = height - 2 * kRadius;
    std::vector<double> rows(static_cast<std::size_t>(w) * height), out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int k = 0; k <= 2 * kRadius; ++k) v += kernel[k] * in[static_cast<std::size_t>(y) * width + x + k];
            rows[static_cast<std::size_t>(y) * w + x] = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int k = 0; k <= 2 * kRadius; ++k) v += kernel[k] * rows[static_cast<std::size_t>(y + k) * w + x];
            out[static_cast<std::size_t>(y) * w + x] = v;
        }
    return out;
}

// The mean SSIM of two frames' luminance.
double ssim(const Frame& a, const Frame& b) {
    const std::vector<double> x = luminance(a), y = luminance(b);
    std::vector<double> xx(x.size()), yy(x.size()), xy(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        xx[i] = x[i] * x[i];
        yy[i] = y[i] * y[i];
        xy[i] = x[i] * y[i];
    }
    const int w = a.width, h = a.height;
    const std::vector<double> mx = gaussian(x, w, h), my = gaussian(y, w, h), sxx = gaussian(xx, w, h),
                              syy = gaussian(yy, w, h), sxy = gaussian(xy, w, h);
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (std::size_t i = 0; i < mx.size(); ++i) {
        const double vx = sxx[i] - mx[i] * mx[i], vy = syy[i] - my[i] * my[i], cxy = sxy[i] - mx[i] * my[i];
        total += (2 * mx[i] * my[i] + c1) * (2 * cxy + c2) / ((mx[i] * mx[i] + my[i] * my[i] + c1) * (vx + vy + c2));
    }
    return mx.empty() ? 0.0 : total / static_cast<double>(mx.size());
}

void saveFrame(const Frame& f, const std::string& file) {
    sf::Image image;
    image.create(static_cast<unsigned>(f.width), static_cast<unsigned>(f.height), f.rgba.data());
    image.flipVertically();
    image.saveToFile(file);
}

void BM_GameView(benchmark::State& state) {
    Scene& s = scene();
    const View& view = kViews[state.range(0)];
    s.place(view);
    setAnisotropy(state.range(1) != 0);
    // First use of every program and texture outside the figures.
    for (Scene::Shaders which : {Scene::kFlat, Scene::kMaps, Scene::kLit}) {
        s.use(which);
        timePass();
    }
    timeScaledPass("0.5");
    timeScaledPass("0.7");
    timeStretch(UpscaleFilter::Sharp);
    const double overdraw = fragmentsPerPixel();

    // The pictures compared, drawn outside the figures.
    const Frame full = drawFrame("1", "sharp");
    const Frame bilinear50 = drawFrame("0.5", "bilinear"), filter50 = drawFrame("0.5", "sharp"),
                bilinear60 = drawFrame("0.6", "bilinear");
    if (const char* shots = std::getenv("ORV_BENCH_SHOTS"); shots != nullptr && state.range(1) == 0) {
        const char* scale = std::getenv("ORV_BENCH_SHOT_SCALE") != nullptr ? std::getenv("ORV_BENCH_SHOT_SCALE") : "0.5";
        const std::string base = std::string(shots) + "/" + view.name;
        saveFrame(full, base + "-1.png");
        saveFrame(drawFrame(scale, "bilinear"), base + "-" + scale + "-bilinear.png");
        saveFrame(drawFrame(scale, "sharp"), base + "-" + scale + "-sharp.png");
    }

    std::vector<double> lit, flat, maps, lit50, lit70, stretch, filter, lit50Bilinear;
    for (auto _ : state) {
        double l = timePass();
        s.use(Scene::kFlat);
        double f = timePass();
        s.use(Scene::kMaps);
        double m = timePass();
        s.use(Scene::kLit);
        lit50.push_back(timeScaledPass("0.5"));
        lit70.push_back(timeScaledPass("0.7"));
        lit50Bilinear.push_back(timeScaledPass("0.5", "bilinear"));
        stretch.push_back(timeStretch(UpscaleFilter::Bilinear));
        filter.push_back(timeStretch(UpscaleFilter::Sharp));
        lit.push_back(l);
        flat.push_back(f);
        maps.push_back(m);
        state.SetIterationTime(l / 1000.0);
    }
    setAnisotropy(true);
    state.SetLabel(view.name);
    state.counters["lit_ms"] = median(lit);
    state.counters["flat_ms"] = median(flat);
    state.counters["maps_ms"] = median(maps);
    state.counters["overdraw"] = overdraw;
    state.counters["ratio"] = median(flat) > 0 ? median(lit) / median(flat) : 0.0;
    state.counters["ratio_maps"] = median(maps) > 0 ? median(lit) / median(maps) : 0.0;
    state.counters["lit50_ms"] = median(lit50);
    state.counters["lit70_ms"] = median(lit70);
    state.counters["lit50_bilinear_ms"] = median(lit50Bilinear);
    state.counters["upscale_ms"] = median(stretch);
    state.counters["filter_ms"] = median(filter);
    state.counters["filter_share"] = median(lit50) > 0 ? (median(filter) - median(stretch)) / median(lit50) : 0.0;
    state.counters["sharp_share"] = median(lit50) > 0 ? (median(lit50) - median(lit50Bilinear)) / median(lit50) : 0.0;
    state.counters["ssim_bilinear"] = ssim(full, bilinear50);
    state.counters["ssim_filter"] = ssim(full, filter50);
    state.counters["ssim_bilinear60"] = ssim(full, bilinear60);
    state.counters["scale50"] = median(lit) > 0 ? median(lit50) / median(lit) : 0.0;
    state.counters["scale70"] = median(lit) > 0 ? median(lit70) / median(lit) : 0.0;
}
BENCHMARK(BM_GameView)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})
    ->ArgNames({"view", "aniso"})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

struct TargetFormat {
    const char* name;
    SceneTarget::Format format;
};
const TargetFormat kFormats[] = {
    {"RGBA8", {GL_RGBA8, 0}},
    {"RGBA8 x4", {GL_RGBA8, 4}},
    {"RGB565", {GL_RGB565, 0}},
    {"R11G11B10F", {GL_R11F_G11F_B10F, 0}},
    {"RGBA16F", {GL_RGBA16F, 0}},
};

void BM_TargetFormat(benchmark::State& state) {
    Scene& s = scene();
    s.place(kViews[0]);
    setAnisotropy(false);
    const TargetFormat& format = kFormats[state.range(0)];
    sceneTarget().setFormat(format.format);
    timeScaledPass("0.5");
    std::vector<double> lit, lit50;
    for (auto _ : state) {
        lit.push_back(timePass());
        lit50.push_back(timeScaledPass("0.5"));
        state.SetIterationTime(lit50.back() / 1000.0);
    }
    sceneTarget().setFormat(SceneTarget::kDefaultFormat);
    setAnisotropy(true);
    state.SetLabel(format.name);
    state.counters["lit_ms"] = median(lit);
    state.counters["lit50_ms"] = median(lit50);
    state.counters["ratio"] = median(lit) > 0 ? median(lit50) / median(lit) : 0.0;
}
BENCHMARK(BM_TargetFormat)
    ->DenseRange(0, static_cast<int>(std::size(kFormats)) - 1)
    ->ArgNames({"format"})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
