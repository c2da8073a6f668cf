// One frame of an empty scene (with its fixed steps, title, overlay and presentation) beside one
// bare display() of the same window: what the frame loop adds on top of presenting.
#include <benchmark/benchmark.h>

#include <SFML/Window/Keyboard.hpp>

#include "Game.h"
#include "Input.h"
#include "Settings.h"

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
