/*
 * Builds sounds as buffers of float samples and packs one or two of them into a 16-bit PCM WAV
 * image in memory. Generators return new signals, while filters, envelopes, fades and gain changes
 * rewrite the signal they are given, so the order of calls shapes the result. Encoding comes last
 * and clips to -1..1, so levels must be set before it.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
// Shifting the low byte out first gives the little-endian order RIFF needs, whatever the host's
// byte order.
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}
// Clamping first makes an over-loud sample saturate instead of wrapping to the opposite sign.
int16_t toPcm(float v) { return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }
}  // namespace

// A null `right` gives mono; in stereo the shorter channel is padded with silence.
std::vector<uint8_t> encodeWav(const Signal& left, const Signal* right) {
    const uint16_t channels = right ? 2 : 1;
    const size_t frames = right ? std::max(left.size(), right->size()) : left.size();
    const uint32_t dataBytes = uint32_t(frames * channels * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte tag and size: 44 header bytes - 8 = 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, kSampleRate);
    put32(out, uint32_t(kSampleRate) * channels * 2);  // bytes per second
    put16(out, uint16_t(channels * 2));                // bytes per frame
    put16(out, 16);                                    // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (size_t i = 0; i < frames; ++i) {
        put16(out, uint16_t(toPcm(i < left.size() ? left[i] : 0.f)));
        if (right) put16(out, uint16_t(toPcm(i < right->size() ? (*right)[i] : 0.f)));
    }
    return out;
}

Signal silence(float seconds) { return Signal(samplesFor(seconds), 0.f); }

Signal whiteNoise(size_t count, Rng& rng) {
    Signal s(count);
    for (float& v : s) v = rng.uniform() * 2.f - 1.f;
    return s;
}

// One-pole filter: each output moves a fraction k towards the input, so a second pass steepens the
// cut.
void lowPass(Signal& s, float cutoffHz) {
    const float k = 1.f - std::exp(-2.f * kPi * cutoffHz / float(kSampleRate));
    float state = 0.f;
    for (float& v : s) {
        state += k * (v - state);
        v = state;
    }
}

void highPass(Signal& s, float cutoffHz) {
    Signal low = s;
    lowPass(low, cutoffHz);
    for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

void bandPass(Signal& s, float centreHz, float q) {
    // Capping the centre at a sixth of the sample rate keeps f at or below 2 * sin(pi / 6) = 1,
    // since this filter's feedback becomes unstable at high f.
    const float f = 2.f * std::sin(kPi * std::min(centreHz, float(kSampleRate) / 6.f) / float(kSampleRate));
    const float damping = 1.f / q;
    float low = 0.f, band = 0.f;
    for (float& v : s) {
        float high = v - low - damping * band;
        band += f * high;
        low += f * band;
        v = band;
    }
}

void normalise(Signal& s, float peak) {
    float m = 0.f;
    for (float v : s) m = std::max(m, std::fabs(v));
    // An all-zero signal stays as it is, avoiding a division by zero.
    if (m > 0.f)
        for (float& v : s) v *= peak / m;
}

// Grows `dst` when `src` runs past its end, so callers needing a fixed length resize afterwards.
void addInto(Signal& dst, const Signal& src, size_t at, float gain) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void envelope(Signal& s, float attack, float decayTime) {
    // At least one sample, so the ramp never divides by zero; sample 0 always becomes 0.
    const size_t attackSamples = std::max<size_t>(1, samplesFor(attack));
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / float(kSampleRate);
        float a = i < attackSamples ? float(i) / float(attackSamples) : 1.f;
        float d = i < attackSamples ? 1.f : std::exp(-(t - attack) / decayTime);
        s[i] *= a * d;
    }
}

void fadeEnds(Signal& s, float seconds) {
    // Half the length at most, so the two fades never overlap.
    const size_t n = std::min(samplesFor(seconds), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// Shortens the signal by the overlap: 3.2 s with a 0.2 s fade leaves 3.0 s. The new first sample
// is the old s[keep], which followed the new last one, so the wrap is continuous.
void makeLoop(Signal& s, float seconds) {
    const size_t n = std::min(samplesFor(seconds), s.size() / 2);
    const size_t keep = s.size() - n;
    // The tail fades out over the start while the start fades in: equal-power cross-fade.
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / float(n);
        float in = std::sin(0.5f * kPi * t), out = std::cos(0.5f * kPi * t);
        s[i] = s[i] * in + s[keep + i] * out;
    }
    s.resize(keep);
}

// `phase` is in turns, so 0.25 starts at the crest.
Signal sine(size_t count, float hz, float phase) {
    Signal s(count);
    for (size_t i = 0; i < count; ++i) {
        double turns = double(phase) + double(hz) * double(i) / double(kSampleRate);
        s[i] = float(std::sin(2.0 * 3.14159265358979323846 * (turns - std::floor(turns))));
    }
    return s;
}

}  // namespace assetgen
