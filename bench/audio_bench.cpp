// Per-step cost of placing N sound sources: SoundComponent::fixedUpdate (fade, camera-space
// position, Doppler velocity, gain, filter re-attach, rolloff) against the bare OpenAL calls that
// set a position and a gain on the same sources. OpenAL Soft's null backend: nothing is played.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "GameObject.h"
#include "Registry.h"
#include "Settings.h"
#include "components/CameraComponent.h"
#include "components/SoundComponent.h"
#include "core/AudioDevice.h"

using namespace orv;

namespace {

void setUpAudio() {
    static bool done = false;
    if (done) return;
    done = true;
    if (std::getenv("ALSOFT_CONF") == nullptr) setenv("ALSOFT_DRIVERS", "null", 0);
    // The game's own sounds, next to this file's folder.
    setSetting("sndDir", (std::filesystem::path(__FILE__).parent_path().parent_path() / "game" / "sounds").string() + "/");
    initAudio();
    auto* cameraObject = new GameObject(nullptr);
    cameraObject->addComponent(new CameraComponent());
    Registry::instance().registerAndStart();
}

std::vector<SoundComponent*>& components(size_t n) {
    static std::vector<SoundComponent*> all;
    while (all.size() < n) {
        auto* object = new GameObject(nullptr);
        object->setPos(static_cast<float>(all.size() % 7), 0.0f, -static_cast<float>(all.size() % 11));
        auto* sound = new SoundComponent("error.wav");
        object->addComponent(sound);
        all.push_back(sound);
    }
    Registry::instance().registerAndStart();
    return all;
}

void BM_SoundComponentFixedUpdate(benchmark::State& state) {
    setUpAudio();
    auto& all = components(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i) all[static_cast<size_t>(i)]->fixedUpdate();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline: the two calls any placement needs, on the same sources.
void BM_RawAlSource3f(benchmark::State& state) {
    setUpAudio();
    auto& all = components(static_cast<size_t>(state.range(0)));
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.001f;
        for (int64_t i = 0; i < state.range(0); ++i) {
            ALuint source = all[static_cast<size_t>(i)]->_source;
            alSource3f(source, AL_POSITION, x, 0.0f, -1.0f);
            alSourcef(source, AL_GAIN, 1.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SoundComponentFixedUpdate)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_RawAlSource3f)->Arg(1)->Arg(16)->Arg(64);
