// CPU cost of the render pass per mesh draw, with a few hundred meshes in the scene, against the
// raw GL calls one draw needs (program, three textures, three matrices, light count, attributes,
// indexed draw) issued in a plain loop. Runs under a display (scripts/with-display.sh).
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <string>

#include "Game.h"
#include "GameObject.h"
#include "Registry.h"
#include "Settings.h"
#include "components/CameraComponent.h"
#include "components/LightComponent.h"
#include "components/MeshComponent.h"
#include "core/Lights.h"
#include "core/Mesh.h"
#include "core/ResourceCache.h"
#include "core/SpecularMaterial.h"
#include "core/Texture.h"

using namespace orv;

namespace {

constexpr int kMeshes = 300;

// A unit cube, 12 triangles, one normal per face.
std::string cubeObj() {
    // For each face, n is the outward normal and u and v span its plane, with u x v = n, so the
    // corners run counter-clockwise seen from outside. Corner 0 of face 0 is 0.5 * (n - u - v) =
    // (0.5, -0.5, -0.5).
    const int n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int u[6][3] = {{0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    const int v[6][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    std::string s = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            s += "v";
            for (int i = 0; i < 3; ++i) s += " " + std::to_string(0.5f * (n[f][i] + su[k] * u[f][i] + sv[k] * v[f][i]));
            s += "\n";
        }
        s += "vn " + std::to_string(n[f][0]) + " " + std::to_string(n[f][1]) + " " + std::to_string(n[f][2]) + "\n";
        // OBJ indices start at 1 and run through the whole file. Each face adds four positions and
        // one normal, while the four texture coordinates are shared: corner 3 of face 2 becomes
        // 12/4/3.
        auto c = [&](int k) { return std::to_string(f * 4 + k + 1) + "/" + std::to_string(k + 1) + "/" + std::to_string(f + 1); };
        s += "f " + c(0) + " " + c(1) + " " + c(2) + "\nf " + c(0) + " " + c(2) + " " + c(3) + "\n";
    }
    return s;
}

struct Scene {
    std::vector<MeshComponent*> meshes;
    Scene() {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/orv-bench-XXXXXX";
        std::string dir = mkdtemp(pattern);
        std::filesystem::create_directories(dir + "/meshes");
        std::filesystem::create_directories(dir + "/textures");
        std::ofstream(dir + "/meshes/cube.obj") << cubeObj();
        sf::Image image;
        image.create(8, 8, sf::Color(200, 180, 160));
        image.saveToFile(dir + "/textures/t.png");
        // The settings are stored before this constructor's first Game::instance() call, so the
        // engine comes up with the small window, vsync off and the temporary asset folders.
        setSetting("width", "64");
        setSetting("height", "64");
        setSetting("fov", "60");
        setSetting("fullscreen", "0");
        setSetting("vsync", "0");
        setSetting("windowname", "bench");
        setSetting("meshDir", dir + "/meshes/");
        setSetting("texDir", dir + "/textures/");
        // The two parent_path calls drop the file name and then the bench folder, which leaves the
        // project root.
        setSetting("shaderDir", std::filesystem::path(__FILE__).parent_path().parent_path().string() + "/game/shaders/");
        // With a null buffer std::cout discards what it is given. Restoring the saved buffer below
        // also clears the stream's error state.
        std::streambuf* saved = std::cout.rdbuf(nullptr);  // keep the load reports out of the figures
        Game& game = Game::instance();
        auto* cam = new GameObject(nullptr);
        cam->addComponent(new CameraComponent());
        for (int i = 0; i < 4; ++i) {
            auto* l = new GameObject(nullptr);
            l->setPos(static_cast<float>(i) - 2.0f, 1.0f, 0.0f);
            l->addComponent(new LightComponent(sf::Color(200, 200, 200), 30.0f, 0.0f));
        }
        // A grid of small cubes ahead of the camera.
        for (int i = 0; i < kMeshes; ++i) {
            auto* o = new GameObject(nullptr);
            // Twenty columns and fifteen rows: i = 0 sits at (-10, -7) and i = 299 at (9, 7), all
            // at depth 25.
            o->setPos(static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 7.0f, 25.0f);
            // Each cube has its own component and material, but all of them name the same mesh and
            // texture files.
            auto* m = new MeshComponent("cube.obj", new SpecularMaterial("t.png", "t.png", "t.png", 0));
            o->addComponent(m);
            meshes.push_back(m);
        }
        // Whole frames run before any timing, since both benchmarks call only parts of a frame or
        // none. The raw baseline also reads world transforms, the camera and light data from the
        // engine's state.
        game.frame();
        game.frame();
        std::cout.rdbuf(saved);
    }
};

Scene& scene() {
    // Built on the first call and shared by both benchmarks. It is never deleted, so no scene
    // teardown runs during static destruction at exit.
    static Scene* s = new Scene();
    return *s;
}

void BM_RenderPass(benchmark::State& state) {
    Scene& s = scene();
    Game& game = Game::instance();
    for (auto _ : state) {
        game.renderScene();
        // Waits until GL has completed the pass, so each iteration pays for its own draws and
        // leaves no backlog to the next.
        glFinish();
    }
    state.counters["draws"] = static_cast<double>(s.meshes.size());
    // Inverting the rate gives seconds per draw: a pass of 600 microseconds over 300 meshes
    // reports 2 microseconds.
    state.counters["per_draw"] = benchmark::Counter(static_cast<double>(state.iterations()) * s.meshes.size(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderPass)->Unit(benchmark::kMicrosecond);

// Baseline: the same draws as bare GL calls, with the program, textures, matrices and buffers
// the pass uses, and no scene walk, components or materials in between.
void BM_RawGLDraws(benchmark::State& state) {
    // Must come first: the program, the camera and the cached resources read below are set up with
    // the scene.
    Scene& s = scene();
    Game::instance();
    GLuint program = SpecularMaterial::program.id();
    const auto& p = SpecularMaterial::program;
    Texture* texture = ResourceCache::getTexture("t.png");
    Mesh* mesh = ResourceCache::getMesh("cube.obj");
    CameraComponent* camera = renderCamera();
    std::vector<glm::mat4> models;
    // The matrices are copied once, outside the timing. No frame runs during the loop, so the
    // copies stay equal to the objects' transforms.
    for (MeshComponent* m : s.meshes) models.push_back(m->_owner->_worldTransform);
    // Twelve triangles give 36 indices.
    auto count = static_cast<GLsizei>(mesh->_indices.size());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindBuffer(GL_UNIFORM_BUFFER, lightsBuffer);
        // Passing null first detaches the old storage, so the driver can supply fresh memory
        // instead of waiting for draws that still read the previous light data.
        glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, nullptr, GL_STREAM_DRAW);
        glBufferData(GL_UNIFORM_BUFFER, kLightBlockBytes, lightBlockData, GL_STREAM_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        for (const glm::mat4& model : models) {
            glUseProgram(program);
            // The scene's materials name t.png for all three maps, so one texture is bound to
            // units 0 to 2, the numbers the sampler uniforms receive below.
            for (int i = 0; i < 3; ++i) {
                glActiveTexture(GL_TEXTURE0 + i);
                glBindTexture(GL_TEXTURE_2D, texture->_id);
            }
            glUniform1i(p.diffuseTexture, 0);
            glUniform1i(p.specularTexture, 1);
            glUniform1i(p.normalTexture, 2);
            // mv is initialised first because mvp reuses it. Both products are computed per draw,
            // so their cost is part of the baseline.
            glm::mat4 mv = camera->_view * model, mvp = camera->_projection * mv;
            glUniformMatrix4fv(p.mvpMatrix, 1, GL_FALSE, glm::value_ptr(mvp));
            glUniformMatrix4fv(p.mMatrix, 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix4fv(p.mvMatrix, 1, GL_FALSE, glm::value_ptr(mv));
            glUniform1i(p.lightsNr, lightsInBlock());
            // The three arrays are parallel: entry a gives the buffer, shader location and float
            // count of one attribute, with two floats for uv and three for the others.
            const unsigned buffers[4] = {mesh->_vertexBuffer, mesh->_normalBuffer, mesh->_tangentBuffer, mesh->_uvBuffer};
            const int locations[4] = {p.vertex, p.normal, p.tangent, p.uv};
            const int sizes[4] = {3, 3, 3, 2};
            for (int a = 0; a < 4; ++a) {
                glBindBuffer(GL_ARRAY_BUFFER, buffers[a]);
                glEnableVertexAttribArray(locations[a]);
                // The attribute captures the buffer bound to GL_ARRAY_BUFFER at this call, so the
                // bind must precede it. The null pointer means offset 0 in that buffer.
                glVertexAttribPointer(locations[a], sizes[a], GL_FLOAT, GL_FALSE, 0, nullptr);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->_indexBuffer);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            // Unbinding is inside the model loop, so its calls count towards the cost of every
            // draw.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            for (int a = 0; a < 4; ++a) glDisableVertexAttribArray(locations[a]);
            for (int i = 0; i < 3; ++i) {
                glActiveTexture(GL_TEXTURE0 + i);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            // The loop above ends with unit 2 active, so unit 0 is selected again for the next
            // draw and for later code.
            glActiveTexture(GL_TEXTURE0);
            glUseProgram(0);
        }
        glFinish();
    }
    // The loop called glUseProgram directly, past the engine's own record of the bound program.
    // Setting it to -1, which matches no program name, keeps a stale value from standing for the
    // current binding.
    boundProgram = -1;
    state.counters["draws"] = static_cast<double>(models.size());
    state.counters["per_draw"] = benchmark::Counter(static_cast<double>(state.iterations()) * models.size(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawGLDraws)->Unit(benchmark::kMicrosecond);

}  // namespace
