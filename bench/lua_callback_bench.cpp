// The cost of one engine-to-script callback: "update" on N script components, against the raw
// baseline of lua_getglobal + lua_pcall of the same Lua function on the same states. The ratio
// benchmark runs both loops over the same 1 000 components in every iteration, alternating which
// goes first, and reports engine_over_raw from the thread's CPU time of each (the machine may be
// shared; the separate benchmarks drift apart when its load changes between them).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "GameObject.h"
#include "Registry.h"
#include "components/LuaComponent.h"

namespace {

namespace fs = std::filesystem;

// N started script components on N objects, run from a temporary "lua/components/" folder.
class Scripts {
public:
    explicit Scripts(int count) {
        std::string tmpl = (fs::temp_directory_path() / "orv-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) std::abort();
        _folder = tmpl;
        fs::create_directories(_folder / "lua" / "components");
        std::ofstream(_folder / "lua" / "components" / "bench.lua") << "local n = 0\nfunction update() n = n + 1 end\n";
        _previous = fs::current_path();
        fs::current_path(_folder);
        for (int i = 0; i < count; ++i) {
            auto* object = new orv::GameObject(nullptr);
            auto* component = new orv::LuaComponent("bench.lua");
            object->addComponent(component);
            _objects.push_back(object);
            _components.push_back(component);
        }
        orv::Registry::instance().registerAndStart();
    }
    ~Scripts() {
        for (orv::GameObject* object : _objects) orv::Registry::instance().destroy(object, true);
        orv::Registry::instance().processDeletion();
        fs::current_path(_previous);
        std::error_code ec;
        fs::remove_all(_folder, ec);
    }
    const std::vector<orv::LuaComponent*>& components() const { return _components; }

private:
    fs::path _folder, _previous;
    std::vector<orv::GameObject*> _objects;
    std::vector<orv::LuaComponent*> _components;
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
    std::vector<lua_State*> states;
    for (orv::LuaComponent* component : scripts.components()) states.push_back(component->script().state());
    for (auto _ : state)
        for (lua_State* L : states) {
            lua_getglobal(L, "update");
            lua_pcall(L, 0, 0, 0);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_UpdateVsRawRatio(benchmark::State& state) {
    Scripts scripts(1000);
    std::vector<lua_State*> states;
    for (orv::LuaComponent* component : scripts.components()) states.push_back(component->script().state());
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
