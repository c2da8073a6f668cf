#pragma once
// Pictures and their DDS files: a float RGBA picture, its mipmap chain, a DXT1 / DXT5 block
// encoder and the DDS header.
//
// Orientation: row 0 of a Picture is the top row, and the DDS file stores it first, as DDS files
// usually do. The engine's reader flips DXT images on load so that OpenGL gets the bottom row
// first; texture coordinate v = 1 therefore shows the top row of the picture and v = 0 the bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Colour mix(const Colour& x, const Colour& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Colour scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Colour grey(float v, float a = 1.f) { return {v, v, v, a}; }

struct Picture {
    int width = 0, height = 0;
    std::vector<Colour> pixels;  // row-major, row 0 at the top
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    Colour& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Colour& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Fills every pixel from f(u, v) where u, v are the pixel centre in [0, 1), v = 0 at the top row.
    template <class F>
    void fill(F f) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = f((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
    }
};

// Tangent-space normal map from a height field (heights in [0, 1] in the red channel of `height`),
// `strength` scaling the slopes. The picture wraps at its edges (tileable heights give a tileable map).
//
// Encoding for this engine: its mesh loader's per-vertex tangent points along +v of the texture
// (up the picture) and its shader builds the bitangent as normal x tangent, which points along -u.
// So red carries the slope component along +v (up the picture), green the component along -u
// (towards the left), blue the part along the surface normal.
Picture normalMapFromHeight(const Picture& height, float strength);

enum class DdsFormat { DXT1, DXT5 };

// Half-size picture (box filter; odd sizes keep their last row/column). Normal maps are
// renormalised after averaging when `isNormalMap` is set.
Picture downsample(const Picture& p, bool isNormalMap);

// The whole DDS file: header and every level from the picture's size down to 1 x 1.
std::vector<uint8_t> encodeDds(const Picture& base, DdsFormat format, bool isNormalMap = false);

// Block encoders (public for the format check in the tests of the tool's output).
// 16 pixels in row order; writes 8 bytes (colour block, four-colour mode).
void encodeColourBlock(const Colour (&px)[16], uint8_t* out);
// 16 alpha values; writes 8 bytes (two end values, eight-value mode, 3-bit indices).
void encodeAlphaBlock(const Colour (&px)[16], uint8_t* out);

}  // namespace assetgen
