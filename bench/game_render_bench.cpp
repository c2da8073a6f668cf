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
// target and stretched over the window, the stretch included: lit50_ms, lit70_ms, and their ratios
// to the full-scale lit frame, scale50, scale70), and the stretch alone (upscale_ms: an empty pass
// at 0.5, the picture stretched over the window).
//
// BM_TargetFormat compares formats of the off-screen target at scale 0.5 on the start view, each
// beside the full-scale lit frame of the same iterations (ratio): the figures its default was chosen by.
// Runs under a display: scripts/with-display.sh build/bench/game_render_bench
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
        Game& game = Game::instance();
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

// The render scale the passes use, as the setting gives it.
void useScale(const char* scale) {
    setSetting("renderScale", scale);
    configureRenderScale();
}

// A lit pass at a render scale (the stretch over the window included).
double timeScaledPass(const char* scale) {
    useScale(scale);
    double ms = timePass();
    useScale("1");
    return ms;
}

// The stretch alone: the target at 0.5 cleared, then stretched over the window.
double timeStretch() {
    const sf::Vector2u size = Game::instance().getSize();
    auto t0 = std::chrono::steady_clock::now();
    if (sceneTarget().begin(size.x, size.y, 0.5f)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        sceneTarget().present(size.x, size.y);
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
    const double overdraw = fragmentsPerPixel();
    std::vector<double> lit, flat, maps, lit50, lit70, stretch;
    for (auto _ : state) {
        double l = timePass();
        s.use(Scene::kFlat);
        double f = timePass();
        s.use(Scene::kMaps);
        double m = timePass();
        s.use(Scene::kLit);
        lit50.push_back(timeScaledPass("0.5"));
        lit70.push_back(timeScaledPass("0.7"));
        stretch.push_back(timeStretch());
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
    state.counters["upscale_ms"] = median(stretch);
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
