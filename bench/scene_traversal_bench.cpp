// The update and fixedUpdate traversals of 10 000 objects in a tree, three components each, as the
// frame loop runs them (Registry::updateAll / fixedUpdateAll), beside a flat loop making the same
// virtual calls on the same components. The ratio is the cost of the tree walk, the state and
// visit checks, the walk-safe lists and the transform refresh. BM_RecursiveUpdateTraversal is the
// plain recursive walk over the live lists (GameObject::update on each root), for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "GameObject.h"
#include "Registry.h"

namespace {

class EmptyComponent : public orv::DynamicBehaviour {
public:
    void start() override {}
    void onDestroy() override {}
    void update() override { benchmark::ClobberMemory(); }
    void fixedUpdate() override { benchmark::ClobberMemory(); }
    void onRender() override {}
};

struct Scene {
    std::vector<orv::DynamicBehaviour*> components;
    std::vector<orv::DynamicBehaviour*> inWalkOrder;  // the same, in the order the traversal calls them
    Scene() {
        // 100 roots, each with 99 descendants in chains of three levels.
        std::vector<orv::GameObject*> objects;
        for (int r = 0; r < 100; ++r) {
            auto* root = new orv::GameObject();
            objects.push_back(root);
            orv::GameObject* parent = root;
            for (int i = 1; i < 100; ++i) {
                auto* child = new orv::GameObject(i % 3 == 0 ? root : parent);
                objects.push_back(child);
                parent = child;
            }
        }
        for (orv::GameObject* o : objects)
            for (int c = 0; c < 3; ++c) {
                auto* component = new EmptyComponent();
                o->addComponent(component);
                components.push_back(component);
            }
        orv::Registry::instance().registerAndStart();
        orv::Registry::instance().walkRoots([this](orv::GameObject* root) {
            root->walkTree([this](orv::DynamicBehaviour* c) { inWalkOrder.push_back(c); });
        });
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_UpdateTraversal(benchmark::State& state) {
    scene();
    for (auto _ : state) orv::Registry::instance().updateAll();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_UpdateTraversal)->Unit(benchmark::kMicrosecond);

void BM_RecursiveUpdateTraversal(benchmark::State& state) {
    scene();
    for (auto _ : state) orv::Registry::instance().walkRoots([](orv::GameObject* o) { o->update(); });
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RecursiveUpdateTraversal)->Unit(benchmark::kMicrosecond);

void BM_FixedUpdateTraversal(benchmark::State& state) {
    scene();
    for (auto _ : state) orv::Registry::instance().fixedUpdateAll();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FixedUpdateTraversal)->Unit(benchmark::kMicrosecond);

// Baseline: the same 30 000 virtual calls from a flat vector, in the order the components were made.
// (Built without speculative devirtualisation: each call is a real virtual call, as in the walk.)
void BM_FlatVirtualCalls(benchmark::State& state) {
    auto& components = scene().components;
    for (auto _ : state)
        for (orv::DynamicBehaviour* c : components) c->update();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FlatVirtualCalls)->Unit(benchmark::kMicrosecond);

// Baseline in the traversal's own order (children before their parent's components): the same
// calls reaching the components in the order the walk must, so the same memory is touched.
void BM_FlatVirtualCallsInWalkOrder(benchmark::State& state) {
    auto& components = scene().inWalkOrder;
    for (auto _ : state)
        for (orv::DynamicBehaviour* c : components) c->update();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FlatVirtualCallsInWalkOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
