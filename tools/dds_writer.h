/*
 * Turns a picture held in memory into the bytes of a DDS file; writing them to disk is left to the
 * caller. encode counts the levels, gets the header, then alternates between encodeLevel for the
 * bytes and halve for the next smaller picture. For compressed formats encodeLevel has blockPixels
 * gather 16 pixels and passes them to block encoders that fill a slot it has already sized; for
 * plain formats it appends pixel by pixel. Nothing is shared between calls. Sizes are not checked,
 * so both sides of a picture must be at least 1.
 */
#pragma once
// Writes small DDS files from an RGBA picture: DXT1/3/5, BC7 (mode 6 blocks), and the plain
// layouts BGRA, RGBA, BGRX, BGR, RGB and 8-bit luminance. The encoders are simple (two end
// colours per block taken from the block's extremes) and made for test pictures and fallback
// assets with few colours per block, not for photographs.
// Used by tools/make_dds.cpp and by the texture tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orv::ddswrite {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Row 0 is the top row of the picture.
struct Picture {
    unsigned width = 0, height = 0;
    // Row by row, so pixel (x, y) sits at y * width + x. The product is taken in size_t to keep it
    // from wrapping at 32 bits, and at() does no bounds check.
    std::vector<Rgba> pixels;
    Picture(unsigned w, unsigned h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgba& at(unsigned x, unsigned y) { return pixels[size_t(y) * width + x]; }
    const Rgba& at(unsigned x, unsigned y) const { return pixels[size_t(y) * width + x]; }
};

// A new format needs a case in both switches of header and encodeLevel, and in compressed() if it
// is stored in blocks: the defaults in encodeLevel would otherwise write it as BC7 or as
// luminance.
enum class Format { DXT1, DXT3, DXT5, BC7, BGRA32, RGBA32, BGRX32, BGR24, RGB24, L8 };

// Stores the lowest byte first whatever the host's byte order, so 124 becomes 7c 00 00 00. It
// overwrites and does not grow the vector: at + 4 bytes must already exist.
inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 4x4 block of the picture at block (bx, by); pixels outside repeat the edge.
inline void blockPixels(const Picture& p, unsigned bx, unsigned by, Rgba (&out)[16]) {
    // For a picture 5 pixels wide, block 1 asks for columns 4 to 7 and gets column 4 each time.
    // With a width or height of 0 the "- 1" would wrap round to a huge number.
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            out[y * 4 + x] = p.at(std::min(bx * 4 + x, p.width - 1), std::min(by * 4 + y, p.height - 1));
}

// Drops the low bits rather than rounding: red 200 becomes 25, which from565 widens to 25 * 255 /
// 31 = 205. 0 and 255 survive the round trip exactly.
inline uint16_t to565(const Rgba& c) { return uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }
inline Rgba from565(uint16_t v) {
    Rgba c;
    c.r = uint8_t(((v >> 11) & 31) * 255 / 31);
    c.g = uint8_t(((v >> 5) & 63) * 255 / 63);
    c.b = uint8_t((v & 31) * 255 / 31);
    return c;
}
inline int distance(const Rgba& a, const Rgba& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}
// Brightness scaled by 10, so white gives 2550. It is used here only to rank pixels.
inline int luma(const Rgba& c) { return c.r * 3 + c.g * 6 + c.b; }

// 8-byte colour block in four-colour mode.
inline void colourBlock(const Rgba (&px)[16], uint8_t* out) {
    Rgba hi = px[0], lo = px[0];
    for (const Rgba& c : px) {
        if (luma(c) > luma(hi)) hi = c;
        if (luma(c) < luma(lo)) lo = c;
    }
    uint16_t c0 = to565(hi), c1 = to565(lo);
    // A DXT1 decoder picks four-colour mode only when c0 > c1 as numbers, and brightness does not
    // promise that order. Green is brighter than red here, yet packs to 0x07e0 against 0xf800, so
    // the two must be swapped. The palette is built after this so that the indices match the
    // stored order.
    if (c0 < c1) std::swap(c0, c1);
    out[0] = uint8_t(c0);
    out[1] = uint8_t(c0 >> 8);
    out[2] = uint8_t(c1);
    out[3] = uint8_t(c1 >> 8);
    Rgba palette[4] = {from565(c0), from565(c1), {}, {}};
    auto mix = [](const Rgba& a, const Rgba& b) {  // (2a + b) / 3
        return Rgba{uint8_t((2 * a.r + b.r) / 3), uint8_t((2 * a.g + b.g) / 3), uint8_t((2 * a.b + b.b) / 3), 255};
    };
    palette[2] = mix(palette[0], palette[1]);
    palette[3] = mix(palette[1], palette[0]);
    for (int row = 0; row < 4; ++row) {
        uint8_t bits = 0;
        for (int x = 0; x < 4; ++x) {
            int best = 0;
            // Equal end colours put a DXT1 decoder in its three-colour mode, where index 3 means
            // black. Keeping index 0 for the whole block avoids that.
            if (c0 != c1) {
                for (int i = 1; i < 4; ++i)
                    if (distance(px[row * 4 + x], palette[i]) < distance(px[row * 4 + x], palette[best])) best = i;
            }
            // Two bits per pixel, the leftmost pixel in the lowest bits, one byte per row.
            bits = uint8_t(bits | best << (2 * x));
        }
        out[4 + row] = bits;
    }
}

inline void explicitAlphaBlock(const Rgba (&px)[16], uint8_t* out) {
    for (int row = 0; row < 4; ++row) {
        uint16_t bits = 0;
        // Keeps the top four bits of each alpha: 255 is stored as 15 and 128 as 8. The leftmost
        // pixel takes the lowest four bits of the row.
        for (int x = 0; x < 4; ++x) bits = uint16_t(bits | (px[row * 4 + x].a >> 4) << (4 * x));
        out[row * 2] = uint8_t(bits);
        out[row * 2 + 1] = uint8_t(bits >> 8);
    }
}

inline void interpolatedAlphaBlock(const Rgba (&px)[16], uint8_t* out) {
    // Starting from the opposite ends lets the first pixel set both. a0 ends as the largest alpha
    // and a1 as the smallest, and a0 > a1 is what selects the eight-value palette in the decoder.
    uint8_t a0 = 0, a1 = 255;
    for (const Rgba& c : px) {
        a0 = std::max(a0, c.a);
        a1 = std::min(a1, c.a);
    }
    out[0] = a0;
    out[1] = a1;
    int palette[8] = {a0, a1};
    // Indices 0 and 1 are the ends themselves, and 2 to 7 step from a0 towards a1. With 255 and 0,
    // index 2 is 6 * 255 / 7 = 218.
    for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (a0 != a1) {
            for (int k = 1; k < 8; ++k)
                if (std::abs(px[i].a - palette[k]) < std::abs(px[i].a - palette[best])) best = k;
        }
        bits |= uint64_t(best) << (3 * i);
    }
    // Sixteen 3-bit indices make 48 bits, which fill the six bytes after the two ends.
    for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(bits >> (8 * i));
}

// BC7 mode 6: one subset, RGBA endpoints of 7 bits plus one shared low bit each, 4-bit indices.
inline void bc7Block(const Rgba (&px)[16], uint8_t* out) {
    Rgba hi = px[0], lo = px[0];
    for (const Rgba& c : px) {
        // Alpha counts in the ranking too, so a block of one colour with varying alpha still gets
        // two different ends.
        if (luma(c) + c.a > luma(hi) + hi.a) hi = c;
        if (luma(c) + c.a < luma(lo) + lo.a) lo = c;
    }
    auto quantise = [](const Rgba& c, int& p) {  // choose the shared low bit by majority
        int odd = (c.r & 1) + (c.g & 1) + (c.b & 1) + (c.a & 1);
        // A tie of two goes to 1. The four channels share the bit, so one whose own low bit
        // differs ends up off by 1: (255, 0, 0, 255) comes back as (255, 1, 1, 255).
        p = odd >= 2 ? 1 : 0;
        return Rgba{uint8_t(c.r >> 1), uint8_t(c.g >> 1), uint8_t(c.b >> 1), uint8_t(c.a >> 1)};
    };
    auto expand = [](const Rgba& q, int p) {
        return Rgba{uint8_t(q.r << 1 | p), uint8_t(q.g << 1 | p), uint8_t(q.b << 1 | p), uint8_t(q.a << 1 | p)};
    };
    static const int weights[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    int p0 = 0, p1 = 0;
    Rgba e0 = quantise(lo, p0), e1 = quantise(hi, p1);
    int index[16];
    // Tries all 16 steps for each pixel against the ends as the decoder will rebuild them, not
    // against the original colours. On equal error the lower index stays, so a block of one colour
    // gets index 0 throughout.
    auto choose = [&] {
        Rgba a = expand(e0, p0), b = expand(e1, p1);
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int k = 0; k < 16; ++k) {
                int w = weights[k];
                auto lerp = [w](int x, int y) { return ((64 - w) * x + w * y + 32) >> 6; };
                int dr = lerp(a.r, b.r) - px[i].r, dg = lerp(a.g, b.g) - px[i].g, db = lerp(a.b, b.b) - px[i].b,
                    da = lerp(a.a, b.a) - px[i].a;
                int error = dr * dr + dg * dg + db * db + da * da;
                if (error < bestError) bestError = error, best = k;
            }
            index[i] = best;
        }
    };
    choose();
    if (index[0] >= 8) {  // the first index is stored with 3 bits: its top bit must be 0
        std::swap(e0, e1);
        std::swap(p0, p1);
        // The weights mirror each other (weights[15 - i] is 64 - weights[i]), so swapping the ends
        // and flipping each index leaves the decoded colours unchanged. A first index of 9 becomes
        // 6, which fits in 3 bits.
        for (int& i : index) i = 15 - i;
    }
    uint8_t bytes[16] = {};
    int bit = 0;
    // Appends the lowest bit first at the running position, so the order of the calls below is the
    // block's layout. They add up to 7 + 56 + 2 + 3 + 60 = 128 bits.
    auto write = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++bit)
            if (value >> i & 1) bytes[bit / 8] = uint8_t(bytes[bit / 8] | 1 << (bit % 8));
    };
    write(1u << 6, 7);  // mode 6
    write(e0.r, 7), write(e1.r, 7), write(e0.g, 7), write(e1.g, 7);
    write(e0.b, 7), write(e1.b, 7), write(e0.a, 7), write(e1.a, 7);
    write(uint32_t(p0), 1), write(uint32_t(p1), 1);
    write(uint32_t(index[0]), 3);
    for (int i = 1; i < 16; ++i) write(uint32_t(index[i]), 4);
    std::memcpy(out, bytes, 16);
}

inline bool compressed(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5 || f == Format::BC7; }

// The bytes of one level, rows in the picture's order (top first).
inline std::vector<uint8_t> encodeLevel(const Picture& p, Format f) {
    std::vector<uint8_t> out;
    if (compressed(f)) {
        const size_t unit = f == Format::DXT1 ? 8 : 16;
        // Rounds up, so a width of 5 takes two blocks and a 1 x 1 level still takes a whole one.
        const unsigned across = (p.width + 3) / 4, down = (p.height + 3) / 4;
        out.resize(size_t(across) * down * unit);
        for (unsigned by = 0; by < down; ++by)
            for (unsigned bx = 0; bx < across; ++bx) {
                Rgba px[16];
                blockPixels(p, bx, by, px);
                uint8_t* block = out.data() + (size_t(by) * across + bx) * unit;
                switch (f) {
                    case Format::DXT1: colourBlock(px, block); break;
                    // The alpha half comes first and the colour half at byte 8, as in DXT5 below.
                    case Format::DXT3: explicitAlphaBlock(px, block), colourBlock(px, block + 8); break;
                    case Format::DXT5: interpolatedAlphaBlock(px, block), colourBlock(px, block + 8); break;
                    default: bc7Block(px, block); break;
                }
            }
        return out;
    }
    for (const Rgba& c : p.pixels) {
        switch (f) {
            case Format::BGRA32: out.insert(out.end(), {c.b, c.g, c.r, c.a}); break;
            case Format::BGRX32: out.insert(out.end(), {c.b, c.g, c.r, 0}); break;
            case Format::RGBA32: out.insert(out.end(), {c.r, c.g, c.b, c.a}); break;
            case Format::BGR24: out.insert(out.end(), {c.b, c.g, c.r}); break;
            case Format::RGB24: out.insert(out.end(), {c.r, c.g, c.b}); break;
            // The weights add up to 10, and the 5 rounds to nearest: white gives 2555 / 10 = 255.
            default: out.push_back(uint8_t((c.r * 3 + c.g * 6 + c.b + 5) / 10)); break;
        }
    }
    return out;
}

// Averages 2 x 2 pixels, rounding down. A side of 1 stays 1 and its pixels are counted twice; with
// an odd side above 1 the last row or column is not read, so 5 becomes 2 from columns 0 to 3.
inline Picture halve(const Picture& p) {
    Picture half(std::max(1u, p.width / 2), std::max(1u, p.height / 2));
    for (unsigned y = 0; y < half.height; ++y)
        for (unsigned x = 0; x < half.width; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (unsigned dy = 0; dy < 2; ++dy)
                for (unsigned dx = 0; dx < 2; ++dx) {
                    const Rgba& c = p.at(std::min(2 * x + dx, p.width - 1), std::min(2 * y + dy, p.height - 1));
                    r += c.r, g += c.g, b += c.b, a += c.a;
                }
            half.at(x, y) = Rgba{uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4), uint8_t(a / 4)};
        }
    return half;
}

// The 128-byte header ("DDS " and 124 bytes), plus the DX10 extension for BC7.
inline std::vector<uint8_t> header(unsigned width, unsigned height, Format f, unsigned levels) {
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    // The field offsets below count from the end of the four-letter mark.
    const size_t h = 4;
    put32(out, h + 0, 124);
    // The level count, its flag here and the bits added near the end go together: all are set only
    // when there is more than one level.
    put32(out, h + 4, 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0));
    put32(out, h + 8, height);
    put32(out, h + 12, width);
    put32(out, h + 24, levels > 1 ? levels : 0);
    put32(out, h + 72, 32);
    // Puts the first letter in the lowest byte, so that put32 writes the letters in reading order.
    auto code = [](const char* s) { return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24; };
    // Masks apply to the pixel read as a little-endian number. BGRA stores red as its third byte,
    // hence 0xff0000, and these must agree with the byte order encodeLevel writes.
    auto masks = [&](uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        put32(out, h + 76, flags);
        put32(out, h + 84, bits);
        put32(out, h + 88, r);
        put32(out, h + 92, g);
        put32(out, h + 96, b);
        put32(out, h + 100, a);
    };
    switch (f) {
        case Format::DXT1: put32(out, h + 76, 0x4), put32(out, h + 80, code("DXT1")); break;
        case Format::DXT3: put32(out, h + 76, 0x4), put32(out, h + 80, code("DXT3")); break;
        case Format::DXT5: put32(out, h + 76, 0x4), put32(out, h + 80, code("DXT5")); break;
        case Format::BC7: put32(out, h + 76, 0x4), put32(out, h + 80, code("DX10")); break;
        case Format::BGRA32: masks(0x41, 32, 0xff0000, 0xff00, 0xff, 0xff000000); break;
        case Format::BGRX32: masks(0x40, 32, 0xff0000, 0xff00, 0xff, 0); break;
        case Format::RGBA32: masks(0x41, 32, 0xff, 0xff00, 0xff0000, 0xff000000); break;
        case Format::BGR24: masks(0x40, 24, 0xff0000, 0xff00, 0xff, 0); break;
        case Format::RGB24: masks(0x40, 24, 0xff, 0xff00, 0xff0000, 0); break;
        case Format::L8: masks(0x20000, 8, 0xff, 0, 0, 0); break;
    }
    put32(out, h + 104, 0x1000 | (levels > 1 ? 0x400008 : 0));
    // Has to come straight after the 128 bytes and before any block, which makes the BC7 header
    // 148 bytes long.
    if (f == Format::BC7) {
        std::vector<uint8_t> dx10(20, 0);
        put32(dx10, 0, 98);  // DXGI_FORMAT_BC7_UNORM
        put32(dx10, 4, 3);   // 2-D texture
        put32(dx10, 12, 1);  // array size
        out.insert(out.end(), dx10.begin(), dx10.end());
    }
    return out;
}

// A whole file: header, then the picture and (when `mipmaps`) its halvings down to 1 x 1.
inline std::vector<uint8_t> encode(const Picture& picture, Format f, bool mipmaps = false) {
    unsigned levels = 1;
    // Halves the longer side, rounding down as halve does, so the count matches the levels
    // written: 5 gives 5, 2, 1, three levels.
    if (mipmaps)
        for (unsigned side = std::max(picture.width, picture.height); side > 1; side /= 2) ++levels;
    std::vector<uint8_t> out = header(picture.width, picture.height, f, levels);
    Picture level = picture;
    for (unsigned i = 0; i < levels; ++i) {
        std::vector<uint8_t> bytes = encodeLevel(level, f);
        out.insert(out.end(), bytes.begin(), bytes.end());
        level = halve(level);
    }
    return out;
}

// A checker of `cell`-pixel squares, `a` in the top-left square.
inline Picture checker(unsigned size, unsigned cell, Rgba a, Rgba b) {
    Picture p(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) p.at(x, y) = ((x / cell + y / cell) % 2 == 0) ? a : b;
    return p;
}

}  // namespace orv::ddswrite
