// The cost of one engine-to-script callback: "update" on N script components, against the raw
// baseline of lua_getglobal + lua_pcall of the same Lua function on the same states. The ratio
// benchmark runs both loops over the same 1 000 components in every iteration, alternating which
// goes first, and reports engine_over_raw from the thread's CPU time of each (the machine may be
// shared; the separate benchmarks drift apart when its load changes between them).
#include <benchmark/benchmark.h>

#include <vector>

#include "components/LuaComponent.h"
#include "support/BenchScene.h"

namespace {

using orv::bench::threadSeconds;

// N started components of the script whose "update" every row calls.
class Scripts : public orv::bench::ScriptFolder {
public:
    explicit Scripts(int count)
        : ScriptFolder(count, "bench.lua", "local n = 0\nfunction update() n = n + 1 end\n") {}
};

// The engine's callback: the component's update slot (owner and reference check, stack bound,
// global lookup, protected call, drain).
void BM_ComponentUpdate(benchmark::State& state) {
    Scripts scripts(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (orv::LuaComponent* component : scripts.components()) component->update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The raw library calls the callback wraps.
void BM_RawGetGlobalPcall(benchmark::State& state) {
    Scripts scripts(static_cast<int>(state.range(0)));
    const std::vector<lua_State*> states = scripts.states();
    for (auto _ : state)
        for (lua_State* L : states) {
            lua_getglobal(L, "update");
            lua_pcall(L, 0, 0, 0);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UpdateVsRawRatio(benchmark::State& state) {
    Scripts scripts(1000);
    const std::vector<lua_State*> states = scripts.states();
    auto engine = [&] {
        const double start = threadSeconds();
        for (orv::LuaComponent* component : scripts.components()) component->update();
        return threadSeconds() - start;
    };
    auto raw = [&] {
        const double start = threadSeconds();
        for (lua_State* L : states) {
            lua_getglobal(L, "update");
            lua_pcall(L, 0, 0, 0);
        }
        return threadSeconds() - start;
    };
    double engineTime = 0, rawTime = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        if (engineFirst) {
            engineTime += engine();
            rawTime += raw();
        } else {
            rawTime += raw();
            engineTime += engine();
        }
        engineFirst = !engineFirst;
    }
    state.counters["engine_over_raw"] = engineTime / rawTime;
    state.counters["engine_ns_per_call"] = 1e9 * engineTime / (1000.0 * double(state.iterations()));
    state.counters["raw_ns_per_call"] = 1e9 * rawTime / (1000.0 * double(state.iterations()));
}

}  // namespace

BENCHMARK(BM_UpdateVsRawRatio)->Iterations(2000);
BENCHMARK(BM_ComponentUpdate)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawGetGlobalPcall)->Arg(1)->Arg(100)->Arg(1000);
