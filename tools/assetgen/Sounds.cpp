// The game's sounds: 16-bit PCM WAV at 44100 Hz. Positional sounds (played through OpenAL
// sources) are mono, since OpenAL places only mono sounds in space; the music drone is stereo.
#include <cmath>
#include <cstdio>

#include "Assets.h"
#include "Wav.h"

namespace assetgen {

namespace {

void save(const std::string& root, const std::string& name, const Signal& left, const Signal* right = nullptr) {
    writeFileAtomically(root + "/sounds/" + name, encodeWav(left, right));
    if (listing()) std::printf("  sounds/%-28s %.2f s %s\n", name.c_str(), double(left.size()) / kSampleRate, right ? "stereo" : "mono");
}

// A short beep for a sound that could not be loaded.
Signal errorBeep() {
    Signal s = sine(samplesFor(0.25f), 880.f);
    Signal octave = sine(s.size(), 1760.f);
    addInto(s, octave, 0, 0.25f);
    envelope(s, 0.005f, 0.12f);
    fadeEnds(s, 0.004f);
    normalise(s, 0.6f);
    return s;
}

// One footstep on concrete: a dull low thump and a gritty scuff.
Signal footstep(uint64_t seed, float pitch) {
    Rng rng(seed);
    const size_t n = samplesFor(0.32f);
    Signal thump = whiteNoise(n, rng);
    lowPass(thump, 180.f * pitch);
    lowPass(thump, 180.f * pitch);
    envelope(thump, 0.004f, 0.035f);
    normalise(thump, 1.f);
    Signal grit = whiteNoise(n, rng);
    bandPass(grit, 2400.f * pitch, 1.2f);
    envelope(grit, 0.01f, 0.05f);
    normalise(grit, 0.35f);
    Signal s(n, 0.f);
    addInto(s, thump, 0);
    addInto(s, grit, samplesFor(0.012f));
    s.resize(n);
    fadeEnds(s, 0.003f);
    normalise(s, 0.8f);
    return s;
}

// Plastic and wood under strain: a slow irregular stick-slip pulse train through a resonance,
// over a low scraping noise; loops seamlessly.
Signal mannequinScrape() {
    Rng rng(0x5C4A9E);
    const float seconds = 3.0f;
    const size_t n = samplesFor(seconds + 0.2f);
    Signal scrape = whiteNoise(n, rng);
    bandPass(scrape, 420.f, 2.f);
    // Two full swells over the loop (periodic, so the cross-fade joins equal levels).
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / float(kSampleRate);
        scrape[i] *= 0.35f + 0.3f * std::sin(2.f * kPi * t * (2.f / seconds)) * std::sin(2.f * kPi * t * (1.f / seconds));
    }
    normalise(scrape, 0.4f);
    Signal creak(n, 0.f);
    float phase = 0.f;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / float(kSampleRate);
        float rate = 28.f + 22.f * std::sin(2.f * kPi * t / seconds * 3.f) + 8.f * rng.uniform();
        float strain = std::max(0.f, std::sin(2.f * kPi * t / seconds * 2.f + 0.7f));
        phase += rate / float(kSampleRate);
        if (phase >= 1.f) {
            phase -= 1.f;
            creak[i] = strain * (0.6f + 0.4f * rng.uniform());
        }
    }
    Signal body = creak;
    bandPass(body, 900.f, 18.f);
    Signal wood = creak;
    bandPass(wood, 2300.f, 25.f);
    Signal s = scrape;
    addInto(s, body, 0, 4.f);
    addInto(s, wood, 0, 2.f);
    highPass(s, 60.f);
    makeLoop(s, 0.2f);
    normalise(s, 0.7f);
    return s;
}

// A single sharp creak: a joint of the mannequin snapping into a new pose.
Signal mannequinCreak() {
    Rng rng(0xC2EA);
    const size_t n = samplesFor(0.7f);
    Signal pulses(n, 0.f);
    float phase = 0.f;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / float(kSampleRate);
        float rate = 60.f + 220.f * t;  // the stick-slip speeds up as the joint gives
        phase += rate / float(kSampleRate);
        if (phase >= 1.f) {
            phase -= 1.f;
            pulses[i] = 0.7f + 0.3f * rng.uniform();
        }
    }
    Signal s = pulses;
    bandPass(s, 700.f, 14.f);
    Signal high = pulses;
    bandPass(high, 1900.f, 20.f);
    addInto(s, high, 0, 0.6f);
    Signal knock = whiteNoise(samplesFor(0.08f), rng);
    lowPass(knock, 300.f);
    envelope(knock, 0.002f, 0.02f);
    normalise(knock, 1.f);
    normalise(s, 1.f);
    addInto(s, knock, samplesFor(0.6f), 0.8f);
    s.resize(n);
    envelope(s, 0.02f, 0.5f);
    fadeEnds(s, 0.005f);
    normalise(s, 0.8f);
    return s;
}

// The music: a low, slowly beating drone with wind, 8 s, loops seamlessly. Every partial makes
// a whole number of cycles in the loop, and the wind is cross-faded, so the seam is silent.
void ambientDrone(Signal& left, Signal& right) {
    const float seconds = 8.f;
    const size_t n = samplesFor(seconds);
    left.assign(n, 0.f);
    right.assign(n, 0.f);
    // Frequencies in whole cycles per loop (k / 8 s): about 41, 55, 61.6, 82.4 and 110 Hz,
    // detuned between the ears for a slow beating.
    const float partials[][3] = {{330, 331, 0.5f}, {440, 442, 0.35f}, {493, 492, 0.18f}, {659, 661, 0.12f}, {880, 883, 0.06f}};
    for (const auto& p : partials) {
        Signal a = sine(n, p[0] / seconds), b = sine(n, p[1] / seconds, 0.25f);
        addInto(left, a, 0, p[2]);
        addInto(right, b, 0, p[2]);
    }
    // A swell twice per loop.
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / float(kSampleRate);
        float swell = 0.75f + 0.25f * std::sin(2.f * kPi * t * 2.f / seconds);
        left[i] *= swell;
        right[i] *= swell;
    }
    Rng rng(0xD4011E);
    for (Signal* ch : {&left, &right}) {
        Signal wind = whiteNoise(n + samplesFor(1.f), rng);
        bandPass(wind, 300.f, 1.5f);
        lowPass(wind, 500.f);
        for (size_t i = 0; i < wind.size(); ++i) {
            float t = float(i) / float(kSampleRate);
            wind[i] *= 0.6f + 0.4f * std::sin(2.f * kPi * t * 3.f / seconds + (ch == &left ? 0.f : 1.3f));
        }
        makeLoop(wind, 1.f);
        normalise(wind, 0.25f);
        addInto(*ch, wind, 0);
    }
    float peak = 0.f;
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
    for (size_t i = 0; i < n; ++i) {
        left[i] *= 0.55f / peak;
        right[i] *= 0.55f / peak;
    }
}

// A bell-like partial set struck at `at` seconds.
void bell(Signal& s, float at, float hz, float gain, float decay) {
    const float ratios[][2] = {{1.f, 1.f}, {2.f, 0.5f}, {2.76f, 0.3f}, {5.4f, 0.12f}};
    for (const auto& r : ratios) {
        Signal tone = sine(samplesFor(decay * 4.f), hz * r[0]);
        envelope(tone, 0.004f, decay / r[0] * 1.5f);
        addInto(s, tone, samplesFor(at), gain * r[1]);
    }
}

// Winning: a rising, opening major arpeggio that rings out.
Signal winSting() {
    Signal s = silence(2.5f);
    const float notes[] = {392.f, 493.9f, 587.3f, 784.f};  // G B D G
    for (int i = 0; i < 4; ++i) bell(s, 0.14f * float(i), notes[i], 0.5f, 0.45f);
    Signal pad = sine(samplesFor(2.f), 196.f);
    addInto(pad, sine(pad.size(), 293.7f), 0, 0.6f);
    envelope(pad, 0.4f, 0.8f);
    addInto(s, pad, samplesFor(0.4f), 0.25f);
    s.resize(samplesFor(2.5f));
    fadeEnds(s, 0.01f);
    normalise(s, 0.8f);
    return s;
}

// Losing: a hit of noise and a dissonant cluster sliding down.
Signal loseSting() {
    Rng rng(0x1055);
    const size_t n = samplesFor(2.5f);
    Signal s(n, 0.f);
    const float cluster[] = {110.f, 116.5f, 155.6f, 164.8f};
    for (float hz : cluster) {
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / float(kSampleRate);
            float f = hz * (1.f - 0.35f * t / 2.5f);
            phase += double(f) / kSampleRate;
            float saw = float(2.0 * (phase - std::floor(phase)) - 1.0);
            s[i] += 0.25f * saw;
        }
    }
    lowPass(s, 900.f);
    envelope(s, 0.01f, 0.9f);
    Signal hit = whiteNoise(samplesFor(0.5f), rng);
    lowPass(hit, 1500.f);
    envelope(hit, 0.002f, 0.08f);
    normalise(hit, 1.f);
    normalise(s, 0.8f);
    addInto(s, hit, 0, 0.7f);
    s.resize(n);
    fadeEnds(s, 0.01f);
    normalise(s, 0.85f);
    return s;
}

// Being caught: a shrieking stab of high, clashing strings (minor seconds a tritone apart, bending
// up a little) over a low thud, cut off within 0.8 s.
Signal caughtSting() {
    Rng rng(0xCA06);
    const float seconds = 0.8f;
    const size_t n = samplesFor(seconds);
    Signal s(n, 0.f);
    const float cluster[] = {880.f, 932.3f, 1244.5f, 1318.5f};
    for (float hz : cluster) {
        double phase = 0.0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / float(kSampleRate);
            float f = hz * (1.f + 0.06f * t / seconds) * (1.f + 0.004f * std::sin(2.f * kPi * 7.f * t));
            phase += double(f) / kSampleRate;
            float saw = float(2.0 * (phase - std::floor(phase)) - 1.0);
            s[i] += 0.25f * saw;
        }
    }
    bandPass(s, 1500.f, 1.5f);
    envelope(s, 0.006f, 0.35f);
    normalise(s, 1.f);
    Signal thud = whiteNoise(samplesFor(0.3f), rng);
    lowPass(thud, 160.f);
    lowPass(thud, 160.f);
    envelope(thud, 0.002f, 0.06f);
    normalise(thud, 1.f);
    addInto(s, thud, 0, 0.8f);
    s.resize(n);
    fadeEnds(s, 0.01f);
    normalise(s, 0.85f);
    return s;
}

// The flashlight switch: two short mechanical clicks.
Signal click() {
    Rng rng(0xC11C);
    Signal s = silence(0.12f);
    for (float at : {0.f, 0.045f}) {
        Signal c = whiteNoise(samplesFor(0.02f), rng);
        bandPass(c, at == 0.f ? 3200.f : 2500.f, 6.f);
        envelope(c, 0.0005f, 0.003f);
        normalise(c, at == 0.f ? 1.f : 0.6f);
        addInto(s, c, samplesFor(at) + 20);
    }
    s.resize(samplesFor(0.12f));
    fadeEnds(s, 0.0004f);
    normalise(s, 0.8f);
    return s;
}

}  // namespace

void makeSounds(const std::string& root) {
    save(root, "error.wav", errorBeep());
    save(root, "footstep.wav", footstep(0xF007, 1.f));
    save(root, "footstep2.wav", footstep(0xF008, 0.85f));
    save(root, "mannequin_scrape.wav", mannequinScrape());
    save(root, "mannequin_creak.wav", mannequinCreak());
    Signal left, right;
    ambientDrone(left, right);
    save(root, "ambient_drone.wav", left, &right);
    save(root, "win.wav", winSting());
    save(root, "lose.wav", loseSting());
    save(root, "caught.wav", caughtSting());
    save(root, "click.wav", click());
}

}  // namespace assetgen
