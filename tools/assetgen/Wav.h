#pragma once
// Sound synthesis and 16-bit PCM WAV files.
#include <cstdint>
#include <vector>

#include "Common.h"

namespace assetgen {

constexpr int kSampleRate = 44100;

// One channel of float samples in [-1, 1].
using Signal = std::vector<float>;

inline size_t samplesFor(float seconds) { return size_t(seconds * float(kSampleRate) + 0.5f); }

// A RIFF/WAVE file: PCM, 16 bits, one or two channels (stereo channels interleaved left first).
// Samples are clamped to [-1, 1] before conversion.
std::vector<uint8_t> encodeWav(const Signal& left, const Signal* right = nullptr);

// Building blocks.
Signal silence(float seconds);
Signal whiteNoise(size_t count, Rng& rng);
// One-pole low-pass (cutoff in Hz), and its complement as a high-pass.
void lowPass(Signal& s, float cutoffHz);
void highPass(Signal& s, float cutoffHz);
// Two-pole resonant band-pass (state-variable filter), centre in Hz, q about 1 (wide) to 30 (ringing).
void bandPass(Signal& s, float centreHz, float q);
// Scales the peak to `peak`.
void normalise(Signal& s, float peak);
// Adds `src` × gain into `dst` starting at sample `at` (dst grows if needed).
void addInto(Signal& dst, const Signal& src, size_t at, float gain = 1.f);
// Linear attack, exponential decay envelope applied in place (times in seconds).
void envelope(Signal& s, float attack, float decayTime);
// Short linear fades at both ends (seconds), so a sound starts and ends without a click.
void fadeEnds(Signal& s, float seconds);
// Makes the signal loop without a click: the last `seconds` are cross-faded into the start and cut.
void makeLoop(Signal& s, float seconds);
// A sine of `count` samples, frequency in Hz, phase in turns.
Signal sine(size_t count, float hz, float phase = 0.f);

}  // namespace assetgen
