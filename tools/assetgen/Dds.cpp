/*
 * Turns floating-point pictures into the bytes of a block-compressed DDS file, held in memory for
 * the caller to store. The picture is halved again and again down to 1x1, and each level is cut
 * into 4x4 blocks that are encoded independently and appended behind one header. A height picture
 * can first be made into a normal map; encoding that with the normal-map flag set keeps its
 * vectors at unit length in the smaller levels.
 */
#include "Dds.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

int toByte(float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

struct Rgb {
    int r, g, b;
};

// Adding 127 before dividing by 255 rounds to the nearest step instead of down: 128 grey gives 16,
// 32, 16, packed as 0x8410.
uint16_t pack565(int r, int g, int b) {
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}
// The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248 | 7
// = 255, where a plain shift would stop at 248.
Rgb unpack565(uint16_t v) {
    int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Low byte first whatever the host's byte order, as DDS stores its numbers.
void put16(uint8_t* out, uint16_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
}
// Overwrites bytes that are already there: the vector must hold at least at + 4 of them.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

// Range fit: the end colours are the extremes of the block along its main colour axis (found by
// a few power iterations on the colour covariance), so gradients and two-tone blocks keep their
// shape; each pixel then takes the nearest of the four palette colours.
void encodeColourBlock(const Colour (&px)[16], uint8_t* out) {
    Rgb c[16];
    float mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        c[i] = {toByte(px[i].r), toByte(px[i].g), toByte(px[i].b)};
        mean[0] += float(c[i].r) / 16.f;
        mean[1] += float(c[i].g) / 16.f;
        mean[2] += float(c[i].b) / 16.f;
    }
    // The matrix is symmetric, so six sums are enough. They are not divided by 16, because only
    // the direction of the axis is used.
    float cov[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
    for (const Rgb& p : c) {
        float d[3] = {float(p.r) - mean[0], float(p.g) - mean[1], float(p.b) - mean[2]};
        cov[0] += d[0] * d[0];
        cov[1] += d[0] * d[1];
        cov[2] += d[0] * d[2];
        cov[3] += d[1] * d[1];
        cov[4] += d[1] * d[2];
        cov[5] += d[2] * d[2];
    }
    float axis[3] = {1.f, 1.f, 1.f};
    for (int it = 0; it < 8; ++it) {
        float n[3] = {cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2],
                      cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2],
                      cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2]};
        // Scaling by the largest component keeps the numbers bounded; unit length isn't needed,
        // since the projections below are only compared with each other.
        float len = std::max({std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])});
        if (len < 1e-6f) break;  // flat block: keep the grey axis
        for (int k = 0; k < 3; ++k) axis[k] = n[k] / len;
    }
    int lo = 0, hi = 0;
    float loDot = 1e30f, hiDot = -1e30f;
    for (int i = 0; i < 16; ++i) {
        float d = float(c[i].r) * axis[0] + float(c[i].g) * axis[1] + float(c[i].b) * axis[2];
        if (d < loDot) loDot = d, lo = i;
        if (d > hiDot) hiDot = d, hi = i;
    }
    uint16_t c0 = pack565(c[hi].r, c[hi].g, c[hi].b), c1 = pack565(c[lo].r, c[lo].g, c[lo].b);
    // In DXT1 the order of the ends selects the mode: only c0 > c1 gives four colours, otherwise
    // index 3 means black or transparent. Swapping is harmless here because the palette and
    // indices are worked out afterwards.
    if (c0 < c1) std::swap(c0, c1);
    put16(out, c0);
    put16(out + 2, c1);
    uint32_t bits = 0;
    if (c0 != c1) {  // equal ends: every index 0 (c0) is exact
        // The palette starts from the unpacked ends, the rounded colours a decoder will see, not
        // from the original pixels.
        Rgb p0 = unpack565(c0), p1 = unpack565(c1);
        Rgb palette[4] = {p0, p1,
                          {(2 * p0.r + p1.r) / 3, (2 * p0.g + p1.g) / 3, (2 * p0.b + p1.b) / 3},
                          {(p0.r + 2 * p1.r) / 3, (p0.g + 2 * p1.g) / 3, (p0.b + 2 * p1.b) / 3}};
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestDist = 1 << 30;
            for (int k = 0; k < 4; ++k) {
                int dr = c[i].r - palette[k].r, dg = c[i].g - palette[k].g, db = c[i].b - palette[k].b;
                // Green weighs most and blue least, roughly as the eye does. The largest sum, 9 *
                // 255 * 255, fits an int easily.
                int dist = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                if (dist < bestDist) bestDist = dist, best = k;
            }
            // Two bits per pixel, the first pixel lowest: pixel 5 lands in bits 10 and 11, so each
            // output byte holds one row.
            bits |= uint32_t(best) << (2 * i);
        }
    }
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(bits >> (8 * i));
}

// Fills eight bytes: the two end values, then sixteen 3-bit indices. If all alphas are equal the
// ends are too, and index 0 still decodes to exactly that value.
void encodeAlphaBlock(const Colour (&px)[16], uint8_t* out) {
    int a[16];
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        a[i] = toByte(px[i].a);
        lo = std::min(lo, a[i]);
        hi = std::max(hi, a[i]);
    }
    out[0] = uint8_t(hi);  // a0 > a1: eight interpolated values
    out[1] = uint8_t(lo);
    int palette[8] = {hi, lo};
    // Indices 0 and 1 are the ends themselves, so the steps between them start at index 2. With
    // ends 255 and 0, index 2 is 6 * 255 / 7 = 218 and index 7 is 36.
    for (int k = 1; k <= 6; ++k) palette[k + 1] = ((7 - k) * hi + k * lo) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (hi != lo) {
            int bestDist = 1 << 30;
            for (int k = 0; k < 8; ++k) {
                int d = std::abs(a[i] - palette[k]);
                if (d < bestDist) bestDist = d, best = k;
            }
        }
        bits |= uint64_t(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(bits >> (8 * i));
}

// Averages 2x2 pixels into one. Sides round down but never below 1: a width of 5 gives 2, and the
// last column is left out.
Picture downsample(const Picture& p, bool isNormalMap) {
    Picture half(std::max(1, p.width / 2), std::max(1, p.height / 2));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            Colour sum{0, 0, 0, 0};
            int n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters only for a side of 1, whose single row or column is then
                    // counted twice.
                    int sx = std::min(p.width - 1, x * 2 + dx), sy = std::min(p.height - 1, y * 2 + dy);
                    const Colour& c = p.at(sx, sy);
                    sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                    ++n;
                }
            Colour avg{sum.r / float(n), sum.g / float(n), sum.b / float(n), sum.a / float(n)};
            if (isNormalMap) {
                // Averaged normals come out too short, so they are decoded to -1..1, rescaled to
                // length 1 and encoded again. Where they cancel out there is no direction left,
                // and the normal points straight out.
                float nx = avg.r * 2 - 1, ny = avg.g * 2 - 1, nz = avg.b * 2 - 1;
                float len = std::sqrt(nx * nx + ny * ny + nz * nz);
                if (len > 1e-4f) avg = {nx / len * 0.5f + 0.5f, ny / len * 0.5f + 0.5f, nz / len * 0.5f + 0.5f, avg.a};
                else avg = {0.5f, 0.5f, 1.f, avg.a};
            }
            half.at(x, y) = avg;
        }
    return half;
}

// Reads the height from red only. Neighbours wrap round the edges, so a tileable height picture
// gives a tileable normal map.
Picture normalMapFromHeight(const Picture& height, float strength) {
    Picture out(height.width, height.height);
    const int w = height.width, h = height.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adding w - 1 rather than subtracting 1 keeps the left side of % from going negative
            // at x = 0.
            float left = height.at((x + w - 1) % w, y).r, right = height.at((x + 1) % w, y).r;
            float above = height.at(x, (y + h - 1) % h).r, below = height.at(x, (y + 1) % h).r;
            // Slopes per texel, scaled so `strength` means the same at any resolution of 512-ish.
            float dhdu = (right - left) * 0.5f * strength;   // along +u
            float dhdv = (above - below) * 0.5f * strength;  // along +v (rows run downwards)
            // The normal leans away from rising ground. Level ground gives (0, 0, 1), stored as
            // 0.5, 0.5, 1; a slope of 1 along u gives nu = -0.707, stored as about 0.854 in green
            // and in blue.
            float nu = -dhdu, nv = -dhdv, nn = 1.f;
            float len = std::sqrt(nu * nu + nv * nv + nn * nn);
            nu /= len, nv /= len, nn /= len;
            // red: along the tangent (+v); green: along the bitangent (-u); blue: along the normal.
            out.at(x, y) = {nv * 0.5f + 0.5f, -nu * 0.5f + 0.5f, nn * 0.5f + 0.5f, 1.f};
        }
    return out;
}

std::vector<uint8_t> encodeDds(const Picture& base, DdsFormat format, bool isNormalMap) {
    // Each level is made from the one before: 8x4 is followed by 4x2, 2x1 and 1x1.
    std::vector<Picture> levels{base};
    while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(downsample(levels.back(), isNormalMap));

    const size_t blockBytes = format == DdsFormat::DXT1 ? 8 : 16;
    // Partial blocks count as whole ones: 5x4 takes two blocks, and a 1x1 level still takes one.
    auto levelSize = [&](const Picture& p) { return size_t((p.width + 3) / 4) * size_t((p.height + 3) / 4) * blockBytes; };

    // Four magic bytes and the 124-byte header, zeroed so that fields not set below stay 0. The
    // offsets used below count from the start of the file, magic included.
    std::vector<uint8_t> out(4 + 124, 0);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    put32(out, 4, 124);                                  // header size
    put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);  // caps, height, width, pixel format, mip count, linear size
    put32(out, 12, uint32_t(base.height));
    put32(out, 16, uint32_t(base.width));
    put32(out, 20, uint32_t(levelSize(base)));           // bytes of the top level
    put32(out, 28, uint32_t(levels.size()));             // mipmap count, the top level included
    put32(out, 76, 32);                                  // pixel format size
    put32(out, 80, 0x4);                                 // FourCC present
    const char* fourcc = format == DdsFormat::DXT1 ? "DXT1" : "DXT5";
    for (int i = 0; i < 4; ++i) out[84 + size_t(i)] = uint8_t(fourcc[i]);
    put32(out, 108, 0x1000 | 0x8 | 0x400000);            // texture, complex, mipmap

    // DDS expects the levels largest first with nothing between them, and blocks row by row from
    // the top.
    for (const Picture& p : levels) {
        for (int by = 0; by < (p.height + 3) / 4; ++by)
            for (int bx = 0; bx < (p.width + 3) / 4; ++bx) {
                Colour px[16];
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)  // small levels repeat their edge pixels
                        px[y * 4 + x] = p.at(std::min(bx * 4 + x, p.width - 1), std::min(by * 4 + y, p.height - 1));
                uint8_t block[16];
                // A DXT5 block holds its alpha half first. DXT1 drops the pixels' alpha and fills
                // only the first eight bytes, which is why blockBytes limits the copy.
                if (format == DdsFormat::DXT5) {
                    encodeAlphaBlock(px, block);
                    encodeColourBlock(px, block + 8);
                } else {
                    encodeColourBlock(px, block);
                }
                out.insert(out.end(), block, block + blockBytes);
            }
    }
    return out;
}

}  // namespace assetgen
