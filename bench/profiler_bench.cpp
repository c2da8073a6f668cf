// What the frame profiler's spans cost while nobody looks: a frame of a scene with scripts (every
// callback is a span) and the update walk over 1 000 scripts, with the profiler compiled in but off
// (this file in profiler_bench), and the same rows built against an engine whose spans are
// compiled out (profiler_bench_without, from this file with ORV_NO_PROFILER). The raw baseline is
// lua_getglobal + lua_pcall of the same function on the same states. bench/profiler_cost.sh builds
// both and runs them in turns; the rows with the profiler on (timing every span for the
// inspector, no trace file) show what looking costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Game.h"
#include "Registry.h"
#include "components/LuaComponent.h"
#include "support/BenchScene.h"
#include "tools/Profiler.h"

namespace {

using orv::bench::game;

#ifdef ORV_NO_PROFILER
constexpr const char* kBuild = "profiler not compiled in";
#else
constexpr const char* kBuild = "profiler compiled in but off";
#endif

// N script components with the three per-frame callbacks. The window opens first: the engine
// the scripts start in is the one whose frames are timed.
class Scripts : public orv::bench::ScriptFolder {
public:
    explicit Scripts(int count) : ScriptFolder(withWindow(count), "busy.lua", kSource) {}

private:
    static int withWindow(int count) {
        game();
        return count;
    }
    static constexpr const char* kSource =
        "local n = 0\nfunction update() n = n + 1 end\nfunction fixedupdate() n = n + 1 end\n"
        "function onrender() n = n + 1 end\n";
};

// One whole frame (fixed steps as the clock gives them, the render pass, presenting) of a scene of
// 200 scripts.
void BM_ScriptedFrame(benchmark::State& state) {
    Scripts scripts(200);
    orv::Game& g = game();
    orv::profiler::setInspecting(state.range(0) != 0);
    for (auto _ : state) g.frame();
    orv::profiler::setInspecting(false);
    state.SetLabel(state.range(0) != 0 ? "profiler on" : kBuild);
}
#ifdef ORV_NO_PROFILER
BENCHMARK(BM_ScriptedFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
#else
BENCHMARK(BM_ScriptedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

// The update walk over 1 000 scripts: 1 000 callbacks, each a span.
void BM_UpdateWalk(benchmark::State& state) {
    Scripts scripts(1000);
    orv::profiler::setInspecting(state.range(0) != 0);
    for (auto _ : state) {
        orv::Registry::instance().updateAll();
        if (state.range(0) != 0) orv::profiler::endFrame();
    }
    orv::profiler::setInspecting(false);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(state.range(0) != 0 ? "profiler on" : kBuild);
}
#ifdef ORV_NO_PROFILER
BENCHMARK(BM_UpdateWalk)->Arg(0)->Unit(benchmark::kMicrosecond);
#else
BENCHMARK(BM_UpdateWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

// Baseline: the raw library calls of those 1 000 callbacks.
void BM_RawUpdateCalls(benchmark::State& state) {
    Scripts scripts(1000);
    const std::vector<lua_State*> states = scripts.states();
    for (auto _ : state)
        for (lua_State* L : states) {
            lua_getglobal(L, "update");
            lua_pcall(L, 0, 0, 0);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(std::string("raw baseline; ") + kBuild);
}
BENCHMARK(BM_RawUpdateCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
