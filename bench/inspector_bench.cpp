// What the inspector adds to a frame over a scene of 10 000 objects: hidden (the frame loop's
// bookkeeping only) and shown (building its window), beside the baseline of an empty Dear ImGui
// frame, the part of the overlay every frame pays anyway. No GL: the draw data is built, not drawn.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "GameObject.h"
#include "tools/Inspector.h"
#include "Registry.h"

using namespace orv;

namespace {

struct Scene {
    Scene() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        for (int i = 0; i < 5000; ++i) {
            auto* root = new GameObject();
            root->setName("Root" + std::to_string(i));
            auto* child = new GameObject(root);
            child->setName("Child" + std::to_string(i));
        }
        Registry::instance().registerAndStart();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void frame(bool inspector, bool shown) {
    ImGui::NewFrame();
    if (inspector) {
        Inspector::setVisible(shown);
        Inspector::draw(2);
    }
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
}

void BM_EmptyOverlayFrame(benchmark::State& state) {
    scene();
    for (auto _ : state) frame(false, false);
}

void BM_InspectorHidden(benchmark::State& state) {
    scene();
    // Hidden in a run that has it (--inspect, then F1): shown once first makes it part of the run.
    Inspector::setVisible(true);
    for (auto _ : state) frame(true, false);
}

void BM_InspectorShown10000Objects(benchmark::State& state) {
    scene();
    for (auto _ : state) frame(true, true);
}

}  // namespace

BENCHMARK(BM_EmptyOverlayFrame);
BENCHMARK(BM_InspectorHidden);
BENCHMARK(BM_InspectorShown10000Objects);
