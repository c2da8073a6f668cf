// OBJ loading of a generated mesh of a million triangles: Mesh::readObj (file reading, corner
// de-duplication, tangents, bounding box: everything of Mesh::loadObj except the GL upload) against
// tinyobjloader reading the same file (parsing only). The ratio benchmark times both on the
// same iterations, alternating which goes first, and reports orv_over_tinyobj = orv_time /
// tinyobj_time (below 1 means ours is faster) with both times per load in milliseconds.
// Before every timed load the heap's free memory goes back to the system (malloc_trim), so each
// loader pays for the fresh memory it touches: without that, a load running after tinyobjloader
// finds a large heap already mapped and skips most of its page faults (ours then measured about
// 0.26 instead of about 0.38).
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <chrono>
#include <malloc.h>
#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Mesh.h"

namespace {

// A height-field grid of kSide x kSide cells, two triangles each: 2 * 708^2 = 1 002 528.
constexpr int kSide = 708;

const std::string& objFile() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "orv-bench-grid-1m.obj").string();
        std::FILE* f = std::fopen(p.c_str(), "w");
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x) {
                std::fprintf(f, "v %.5f %.5f %.5f\n", x * 0.01, 0.05 * std::sin(x * 0.1) * std::cos(y * 0.1), y * 0.01);
                std::fprintf(f, "vt %.5f %.5f\n", double(x) / kSide, double(y) / kSide);
                std::fprintf(f, "vn %.4f %.4f %.4f\n", 0.0, 1.0, 0.0);
            }
        auto id = [](int x, int y) { return y * (kSide + 1) + x + 1; };
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int a = id(x, y), b = id(x + 1, y), c = id(x + 1, y + 1), d = id(x, y + 1);
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, b, b, b);
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c);
            }
        std::fclose(f);
        return p;
    }();
    return path;
}

size_t loadOrv() {
    std::unique_ptr<orv::Mesh> mesh(orv::Mesh::readObj(objFile()));
    return mesh ? mesh->_indices.size() / 3 : 0;
}

size_t loadTinyObj() {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, objFile().c_str());
    return shapes.empty() ? 0 : shapes[0].mesh.indices.size() / 3;
}

// The reader's progress lines would flood the benchmark table.
struct QuietStdout {
    int saved;
    QuietStdout() {
        std::fflush(stdout);
        saved = dup(1);
        std::freopen("/dev/null", "w", stdout);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void BM_OrvReadObj(benchmark::State& state) {
    objFile();
    QuietStdout quiet;
    size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(triangles = loadOrv());
    }
    state.counters["triangles"] = double(triangles);
    state.counters["triangles_per_s"] = benchmark::Counter(double(triangles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TinyObjLoader(benchmark::State& state) {
    objFile();
    size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(triangles = loadTinyObj());
    }
    state.counters["triangles"] = double(triangles);
    state.counters["triangles_per_s"] = benchmark::Counter(double(triangles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OrvVsTinyObjRatio(benchmark::State& state) {
    objFile();
    QuietStdout quiet;
    double orv = 0, tiny = 0;
    bool orvFirst = true;
    auto timed = [](size_t (*load)()) {
        malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(load());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        // Each loader runs after the other: whichever runs second finds the heap in the state
        // the first one left, so the order alternates.
        if (orvFirst) {
            orv += timed(loadOrv);
            tiny += timed(loadTinyObj);
        } else {
            tiny += timed(loadTinyObj);
            orv += timed(loadOrv);
        }
        orvFirst = !orvFirst;
    }
    state.counters["orv_over_tinyobj"] = orv / tiny;
    state.counters["orv_ms"] = 1e3 * orv / double(state.iterations());
    state.counters["tinyobj_ms"] = 1e3 * tiny / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_OrvReadObj)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OrvVsTinyObjRatio)->Unit(benchmark::kMillisecond)->Iterations(4);
