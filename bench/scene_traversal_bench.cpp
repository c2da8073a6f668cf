// The update and fixedUpdate traversals of 10 000 objects in a tree, three components each, as the
// frame loop runs them (Registry::updateAll / fixedUpdateAll), beside a flat loop making the same
// virtual calls on the same components. The ratio is the cost of the tree walk, the state and
// visit checks, the walk-safe lists and the transform refresh. BM_RecursiveUpdateTraversal is the
// plain recursive walk over the live lists (GameObject::update on each root), for comparison.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "GameObject.h"
#include "Registry.h"
#include "support/BenchScene.h"

namespace {

using orv::bench::threadSeconds;

class EmptyComponent : public orv::DynamicBehaviour {
public:
    void start() override {}
    void onDestroy() override {}
    void update() override { benchmark::ClobberMemory(); }
    void fixedUpdate() override { benchmark::ClobberMemory(); }
    void onRender() override {}
};

struct Scene {
    std::vector<orv::GameObject*> objects;
    std::vector<orv::DynamicBehaviour*> components;
    std::vector<orv::DynamicBehaviour*> inWalkOrder;  // the same, in the order the traversal calls them
    Scene() { build(); }
    void build() {
        make();
        orv::Registry::instance().registerAndStart();
        recordWalkOrder();
    }
    // The game's part of building a level: the objects and their components.
    void make() {
        // 100 roots, each with 99 descendants in chains of three levels.
        objects.clear();
        components.clear();
        inWalkOrder.clear();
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
    }
    void recordWalkOrder() {
        orv::Registry::instance().walkRoots([this](orv::GameObject* root) {
            root->walkTree([this](orv::DynamicBehaviour* c) { inWalkOrder.push_back(c); });
        });
    }
    // The frame in which a level is torn down and built again: every object goes, as many new
    // ones come.
    void rebuild() {
        destroyAll();
        build();
    }
    // Every object goes, through the registry's deletion phase.
    void destroyAll() {
        for (orv::GameObject* o : objects) if (o->getParent() == nullptr) orv::Registry::instance().destroy(o, true);
        orv::Registry::instance().processDeletion();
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

// Times the update traversal and the flat calls in walk order in every iteration, alternating
// which goes first, by the thread's CPU time (the machine may be shared), after `change` made the
// frame's changes to the scene (untimed). Reports traversal_over_flat.
template <class Change>
void traversalVsFlat(benchmark::State& state, Change change) {
    double traversal = 0, flat = 0;
    bool traversalFirst = true;
    auto timeTraversal = [&] {
        const double start = threadSeconds();
        orv::Registry::instance().updateAll();
        traversal += threadSeconds() - start;
    };
    auto timeFlat = [&] {
        const double start = threadSeconds();
        for (orv::DynamicBehaviour* c : scene().inWalkOrder) c->update();
        flat += threadSeconds() - start;
    };
    for (auto _ : state) {
        change();
        if (traversalFirst) {
            timeTraversal();
            timeFlat();
        } else {
            timeFlat();
            timeTraversal();
        }
        traversalFirst = !traversalFirst;
    }
    state.counters["traversal_over_flat"] = traversal / flat;
    state.counters["traversal_us"] = 1e6 * traversal / double(state.iterations());
    state.counters["flat_us"] = 1e6 * flat / double(state.iterations());
}

// A scene where nothing changes between frames.
void BM_QuietFrameRatio(benchmark::State& state) {
    scene();
    traversalVsFlat(state, [] {});
}
BENCHMARK(BM_QuietFrameRatio)->Iterations(2000);

// A scene with churn: each frame one new object with three components joins it and the one
// added the frame before goes, through the registry's own phases. Argument 0: the new object goes
// under an object somewhere in the tree (a different one each frame, so the changes fall in two
// root subtrees of 100 objects); 1: it is a root object, as the game's scripts make them.
void BM_ChurnFrameRatio(benchmark::State& state) {
    Scene& s = scene();
    const bool asRoot = state.range(0) != 0;
    orv::GameObject* previous = nullptr;
    std::size_t next = 0;
    traversalVsFlat(state, [&] {
        auto& registry = orv::Registry::instance();
        if (previous != nullptr) registry.destroy(previous, true);
        registry.processDeletion();
        next = (next + 7919) % s.objects.size();
        previous = new orv::GameObject(asRoot ? nullptr : s.objects[next]);
        for (int c = 0; c < 3; ++c) previous->addComponent(new EmptyComponent());
        registry.registerAndStart();
    });
    if (previous != nullptr) orv::Registry::instance().destroy(previous, true);
    orv::Registry::instance().processDeletion();
}
BENCHMARK(BM_ChurnFrameRatio)->Arg(0)->Arg(1)->Iterations(2000);

// The frame in which the level is rebuilt (a round restarts): all 10 000 objects are destroyed
// and 10 000 new ones registered and started before the traversal.
void BM_LevelRebuildFrameRatio(benchmark::State& state) {
    Scene& s = scene();
    traversalVsFlat(state, [&] { s.rebuild(); });
}
BENCHMARK(BM_LevelRebuildFrameRatio)->Iterations(100);

// The whole frame of a level rebuild as the engine's phases run it: the deletion phase taking
// the old level (the destroy calls included), the registration phase starting the new one, and
// the update traversal, beside the flat calls in walk order. Making the new objects and their
// components is the game's own work and is left out (untimed). Reports frame_over_flat and the
// phases in microseconds.
void BM_LevelRebuildWholeFrameRatio(benchmark::State& state) {
    Scene& s = scene();
    double deletion = 0, registration = 0, traversal = 0, flat = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        s.destroyAll();
        deletion += threadSeconds() - start;
        s.make();
        start = threadSeconds();
        orv::Registry::instance().registerAndStart();
        registration += threadSeconds() - start;
        s.recordWalkOrder();
        start = threadSeconds();
        orv::Registry::instance().updateAll();
        traversal += threadSeconds() - start;
        start = threadSeconds();
        for (orv::DynamicBehaviour* c : s.inWalkOrder) c->update();
        flat += threadSeconds() - start;
    }
    const double n = double(state.iterations());
    state.counters["frame_over_flat"] = (deletion + registration + traversal) / flat;
    state.counters["deletion_us"] = 1e6 * deletion / n;
    state.counters["registration_us"] = 1e6 * registration / n;
    state.counters["traversal_us"] = 1e6 * traversal / n;
    state.counters["flat_us"] = 1e6 * flat / n;
}
BENCHMARK(BM_LevelRebuildWholeFrameRatio)->Iterations(50);

}  // namespace

namespace {

// The deletion phase of a whole level (a round restarts): the 100 roots of the 10 000-object scene
// are destroyed and the registry's deletion phase calls onDestroy on the 30 000 components and
// frees everything. Beside it, the raw cost of freeing as many blocks of the same sizes from a
// vector. Each iteration builds the scene again and registers it (untimed).
void BM_LevelDeletionRatio(benchmark::State& state) {
    Scene& s = scene();
    struct alignas(alignof(orv::GameObject)) ObjectBlock {
        char bytes[sizeof(orv::GameObject)];
    };
    struct ComponentBlock {
        char bytes[sizeof(EmptyComponent)];
    };
    double deletion = 0, raw = 0;
    for (auto _ : state) {
        std::vector<ObjectBlock*> objects;
        std::vector<ComponentBlock*> components;
        for (std::size_t i = 0; i < s.objects.size(); ++i) {
            objects.push_back(new ObjectBlock());
            for (int c = 0; c < 3; ++c) components.push_back(new ComponentBlock());
        }
        benchmark::DoNotOptimize(objects.data());
        benchmark::DoNotOptimize(components.data());
        double start = threadSeconds();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            for (int c = 0; c < 3; ++c) delete components[3 * i + c];
            delete objects[i];
        }
        raw += threadSeconds() - start;
        start = threadSeconds();
        s.destroyAll();
        deletion += threadSeconds() - start;
        s.build();
    }
    state.counters["deletion_over_raw"] = deletion / raw;
    state.counters["deletion_us"] = 1e6 * deletion / double(state.iterations());
    state.counters["raw_us"] = 1e6 * raw / double(state.iterations());
}
BENCHMARK(BM_LevelDeletionRatio)->Iterations(20);

}  // namespace
