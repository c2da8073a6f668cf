// One frame of an empty scene (with its fixed steps, title, overlay and presentation) beside one
// bare display() of the same window: what the frame loop adds on top of presenting.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <SFML/Window/Keyboard.hpp>
#include <algorithm>
#include <chrono>
#include <vector>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include "Game.h"
#include "Input.h"
#include "input/KeyboardPoll.h"
#include "input/PointerQuery.h"
#include "input/WindowEvents.h"
#include "support/BenchScene.h"

namespace {

using orv::bench::game;
using orv::bench::threadSeconds;

void BM_EmptySceneFrame(benchmark::State& state) {
    orv::Game& g = game();
    for (auto _ : state) g.frame();
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_BareDisplay(benchmark::State& state) {
    orv::Game& g = game();
    for (auto _ : state) g.display();
}
BENCHMARK(BM_BareDisplay)->Unit(benchmark::kMicrosecond);

// The least an empty frame has to do on screen: clear the colour and depth buffers, then present.
void BM_ClearAndDisplay(benchmark::State& state) {
    orv::Game& g = game();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g.display();
    }
}
BENCHMARK(BM_ClearAndDisplay)->Unit(benchmark::kMicrosecond);

// The empty frame against clear + present, side by side: each iteration times one of each,
// alternating which goes first, by the wall clock (the driver's threads and the X server work for
// both) and by this thread's CPU time. The machine may be shared, so the counters are the ratios
// of the medians of each, which a few preempted iterations do not move.
double median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_EmptyFrameVsClearRatio(benchmark::State& state) {
    orv::Game& g = game();
    std::vector<double> frameWall, frameCpu, clearWall, clearCpu;
    auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, auto&& body) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        body();
        cpu.push_back(threadSeconds() - cpuStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    auto frame = [&] { timed(frameWall, frameCpu, [&] { g.frame(); }); };
    auto clear = [&] {
        timed(clearWall, clearCpu, [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            g.display();
        });
    };
    bool frameFirst = true;
    for (auto _ : state) {
        if (frameFirst) {
            frame();
            clear();
        } else {
            clear();
            frame();
        }
        frameFirst = !frameFirst;
    }
    const double fw = median(frameWall), fc = median(frameCpu), cw = median(clearWall), cc = median(clearCpu);
    state.counters["wall_ratio"] = fw / cw;
    state.counters["cpu_ratio"] = fc / cc;
    state.counters["frame_us"] = 1e6 * fw;
    state.counters["clear_us"] = 1e6 * cw;
}
BENCHMARK(BM_EmptyFrameVsClearRatio)->Iterations(3000);

// The window calls a frame makes besides presenting, one at a time: what each costs on its own.
void BM_WindowCall(benchmark::State& state) {
    orv::Game& g = game();
    sf::Event event;
    // Rows before this one may have made events (a new title is one): the event rows time an
    // empty queue, not the backlog.
    while (g.pollEvent(event)) {}
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: while (g.pollEvent(event)) {} break;
            case 1: benchmark::DoNotOptimize(g.hasFocus()); break;
            case 2: benchmark::DoNotOptimize(sf::Mouse::getPosition(g)); break;
            case 3: g.setMouseCursorVisible(true); break;
            case 4: g.setTitle("bench FPS: 120 Triangles: 0"); break;
            // The mouse sampling's two reads while the mouse is locked, as SFML answers them
            // (the baseline), and from the one pointer query the engine makes.
            case 5:
                benchmark::DoNotOptimize(sf::Mouse::getPosition());
                benchmark::DoNotOptimize(g.getPosition());
                break;
            case 6: {
                orv::devices::PointerReading reading(g);
                benchmark::DoNotOptimize(reading.desktop());
                benchmark::DoNotOptimize(reading.windowPlace(g));
                break;
            }
            // The mouse lock's warp when the pointer already is where it puts it (what the lock
            // no longer sends while the mouse is still).
            case 7: sf::Mouse::setPosition(sf::Mouse::getPosition()); break;
            // The frame's focus question and its pointer reading: SFML's focus query beside the
            // engine's pointer query (the baseline), and both in one round trip.
            case 8: {
                benchmark::DoNotOptimize(g.hasFocus());
                orv::devices::PointerReading reading(g);
                benchmark::DoNotOptimize(reading.desktop());
                break;
            }
            case 9: {
                benchmark::DoNotOptimize(orv::devices::windowFocusWithInput(g));
                orv::devices::PointerReading reading(g);
                benchmark::DoNotOptimize(reading.desktop());
                break;
            }
            // The frame's event questions when there is no event (beside SFML's pollEvent above).
            case 10: while (orv::pollWindowEvent(g, event)) {} break;
            // A fixed step's keys and buttons: the keymap and the pointer's buttons asked one after
            // the other (the baseline), and both in one round trip.
            case 11:
                benchmark::DoNotOptimize(orv::pollKeyboard());
                benchmark::DoNotOptimize(orv::pollMouseButtons());
                break;
            case 12: benchmark::DoNotOptimize(orv::pollKeysAndButtons()); break;
        }
    }
    static const char* names[] = {"pollEvent", "hasFocus", "Mouse::getPosition", "setMouseCursorVisible", "setTitle",
                                  "mouse + window position, SFML", "mouse + window position, one query",
                                  "Mouse::getPosition + setPosition to the same place",
                                  "focus + pointer, two round trips", "focus + pointer, one round trip",
                                  "pollEvent unless nothing is waiting", "keys + buttons, two round trips",
                                  "keys + buttons, one round trip"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_WindowCall)->DenseRange(0, 12)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Input sampling polls all 101 keys and both buttons once per fixed step.
void BM_SampleInput(benchmark::State& state) {
    game();
    for (auto _ : state) orv::sampleInput();
}
BENCHMARK(BM_SampleInput)->Unit(benchmark::kMicrosecond);

// Baseline: one key poll through SFML.
void BM_OneKeyPoll(benchmark::State& state) {
    game();
    for (auto _ : state) benchmark::DoNotOptimize(sf::Keyboard::isKeyPressed(sf::Keyboard::W));
}
BENCHMARK(BM_OneKeyPoll)->Unit(benchmark::kMicrosecond);

}  // namespace
