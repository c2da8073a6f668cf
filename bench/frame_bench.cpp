// One frame of an empty scene (with its fixed steps, title, overlay and presentation) beside one
// bare display() of the same window: what the frame loop adds on top of presenting.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include "Game.h"
#include "Input.h"
#include "Settings.h"
#include "input/PointerQuery.h"

namespace {

orv::Game& game() {
    static orv::Game* instance = [] {
        orv::setSetting("width", "320");
        orv::setSetting("height", "240");
        orv::setSetting("windowname", "bench");
        orv::setSetting("vsync", "0");
        return &orv::Game::instance();
    }();
    return *instance;
}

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

// The window calls a frame makes besides presenting, one at a time: what each costs on its own.
void BM_WindowCall(benchmark::State& state) {
    orv::Game& g = game();
    sf::Event event;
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
        }
    }
    static const char* names[] = {"pollEvent", "hasFocus", "Mouse::getPosition", "setMouseCursorVisible", "setTitle",
                                  "mouse + window position, SFML", "mouse + window position, one query"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_WindowCall)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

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
