#pragma once
// Shared pieces of the asset generator: a seeded random source, tileable noise and file output.
// Everything here is deterministic: the same seed gives the same bytes on every machine (integer
// hashing only; the floating-point maths uses plain IEEE operations and the C library's sin/cos/pow).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr float kPi = 3.14159265358979f;

// A small, fast generator (splitmix64); fixed seeds give fixed sequences.
class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed) {}
    uint64_t next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float uniform() { return float(next() >> 40) / float(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t _state;
};

// Hash of a lattice point to [0, 1).
inline float hash2(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return float(h & 0xFFFFFFu) / float(0x1000000);
}

inline int wrap(int v, int period) {
    int r = v % period;
    return r < 0 ? r + period : r;
}

inline float smooth(float t) { return t * t * (3.f - 2.f * t); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
inline float smoothstep(float lo, float hi, float v) { return smooth(clamp01((v - lo) / (hi - lo))); }

// Value noise in [0, 1) on a lattice of `period` x `period` cells that repeats over the unit square:
// (u, v) in texture space, so a texture made of it tiles without seams.
inline float tileNoise(float u, float v, int periodX, int periodY, uint32_t seed) {
    float x = u * float(periodX), y = v * float(periodY);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = smooth(x - float(x0)), fy = smooth(y - float(y0));
    int xa = wrap(x0, periodX), xb = wrap(x0 + 1, periodX);
    int ya = wrap(y0, periodY), yb = wrap(y0 + 1, periodY);
    float a = hash2(xa, ya, seed), b = hash2(xb, ya, seed);
    float c = hash2(xa, yb, seed), d = hash2(xb, yb, seed);
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

// Fractal sum of tileable value noise, normalised to about [0, 1].
inline float tileFbm(float u, float v, int periodX, int periodY, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0.f, amplitude = 1.f, total = 0.f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * tileNoise(u, v, periodX, periodY, seed + uint32_t(o) * 101u);
        total += amplitude;
        amplitude *= gain;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / total;
}

// Tileable cellular noise: distances to the nearest (f1) and second nearest (f2) feature point,
// in cell units; one jittered point per cell of a `period` x `period` grid.
struct Cells {
    float f1, f2;
    int id;  // hash of the nearest cell, for per-cell colour
};
inline Cells tileCells(float u, float v, int period, uint32_t seed) {
    float x = u * float(period), y = v * float(period);
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    Cells r{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            int wx = wrap(gx, period), wy = wrap(gy, period);
            float px = float(gx) + hash2(wx, wy, seed), py = float(gy) + hash2(wx, wy, seed + 7u);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < r.f1) {
                r.f2 = r.f1;
                r.f1 = d;
                r.id = wx * 7919 + wy;
            } else if (d < r.f2) {
                r.f2 = d;
            }
        }
    return r;
}

// Writes the bytes to path through a temporary file and a rename, so a game or test reading the
// file while the generator runs (from another build folder) never sees half a file.
// Creates the parent folders. Throws std::runtime_error on failure.
void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// Every file the run wrote, with its size, for the summary line.
struct Written {
    std::string path;
    size_t bytes;
};
std::vector<Written>& writtenFiles();

// Set by "--list": each file is described (size, extents, format) as it is written.
bool& listing();

}  // namespace assetgen
