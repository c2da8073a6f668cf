#include "core/nv_dds.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orv::nv_dds {

namespace {

// Layout of the file: "DDS ", a 124-byte header (offsets below are from the header's start),
// for FourCC "DX10" a 20-byte extension, then the levels of the first image, largest first.
constexpr size_t kMagicSize = 4;
constexpr size_t kHeaderSize = 124;
constexpr size_t kDx10Size = 20;
constexpr size_t kHeight = 8, kWidth = 12, kMipCount = 24, kPfFlags = 76, kFourCC = 80, kBitCount = 84,
                 kRMask = 88, kGMask = 92, kBMask = 96, kAMask = 100;

constexpr uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;

// Larger than any texture a driver takes; keeps every size computation far from overflow.
constexpr uint32_t kMaxSide = 1u << 16;

uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

uint32_t fourCC(const char (&s)[5]) { return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24; }

std::string fourCCText(uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = char((code >> (8 * i)) & 0xff);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// --- Vertical flip of S3TC blocks ------------------------------------------------------------
// A block covers 4x4 pixels, row 0 on top. DXT1: two 16-bit colours, then one byte of 2-bit
// indices per row. DXT3: four 16-bit rows of 4-bit alpha, then a DXT1 colour block. DXT5: two
// alpha bytes, 48 bits of 3-bit alpha indices (12 bits per row, row 0 in the low bits), then a
// DXT1 colour block. `rows` is how many pixel rows of the block are part of the picture (fewer
// than 4 only for images less than 4 pixels high); only those are reversed.

void flipColourRows(uint8_t* block, unsigned rows) { std::reverse(block + 4, block + 4 + rows); }

void flipExplicitAlphaRows(uint8_t* block, unsigned rows) {
    for (unsigned i = 0; i < rows / 2; ++i) {
        std::swap(block[2 * i], block[2 * (rows - 1 - i)]);
        std::swap(block[2 * i + 1], block[2 * (rows - 1 - i) + 1]);
    }
}

void flipInterpolatedAlphaRows(uint8_t* block, unsigned rows) {
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    uint64_t row[4];
    for (int r = 0; r < 4; ++r) row[r] = (bits >> (12 * r)) & 0xfff;
    std::reverse(row, row + rows);
    bits = 0;
    for (int r = 0; r < 4; ++r) bits |= row[r] << (12 * r);
    for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
}

size_t blockBytes(unsigned format) { return format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8 : 16; }

size_t levelBytes(uint32_t width, uint32_t height, bool compressed, unsigned unitBytes) {
    if (compressed) return size_t((width + 3) / 4) * size_t((height + 3) / 4) * unitBytes;
    return size_t(width) * height * unitBytes;
}

// Uncompressed levels are stored top row first like PNG pictures; GL wants the bottom row first.
void flipRows(Surface& s, unsigned bytesPerPixel) {
    size_t pitch = size_t(s.width) * bytesPerPixel;
    for (size_t top = 0, bottom = s.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(s.bytes.begin() + std::ptrdiff_t(top * pitch), s.bytes.begin() + std::ptrdiff_t((top + 1) * pitch),
                         s.bytes.begin() + std::ptrdiff_t(bottom * pitch));
    }
}

}  // namespace

void flipDxt(Surface& surface, unsigned format) {
    const size_t unit = blockBytes(format);
    const size_t across = (surface.width + 3) / 4, down = (surface.height + 3) / 4;
    const size_t rowBytes = across * unit;
    if (surface.bytes.size() < rowBytes * down) return;  // never happens for surfaces the reader made
    // Whole block rows swap places. Pictures whose height is not a multiple of 4 keep the padding
    // rows of their last block row; only heights 1 to 3 (the small mipmaps) can be flipped exactly,
    // taller ones of such heights come out shifted by the padding.
    for (size_t top = 0, bottom = down - 1; down > 1 && top < bottom; ++top, --bottom) {
        std::swap_ranges(surface.bytes.begin() + std::ptrdiff_t(top * rowBytes),
                         surface.bytes.begin() + std::ptrdiff_t((top + 1) * rowBytes),
                         surface.bytes.begin() + std::ptrdiff_t(bottom * rowBytes));
    }
    const unsigned rows = surface.height < 4 ? surface.height : 4;
    for (size_t b = 0; b < across * down; ++b) {
        uint8_t* block = surface.bytes.data() + b * unit;
        switch (format) {
            case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT: flipColourRows(block, rows); break;
            case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
                flipExplicitAlphaRows(block, rows);
                flipColourRows(block + 8, rows);
                break;
            case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
                flipInterpolatedAlphaRows(block, rows);
                flipColourRows(block + 8, rows);
                break;
            default: return;
        }
    }
}

void DdsImage::load(std::istream& in) {
    // The whole file is read first, so that every later read is checked against its real length.
    std::vector<uint8_t> bytes;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (!in) break;
    }
    load(bytes.data(), bytes.size());
}

void DdsImage::load(const uint8_t* bytes, size_t length) {
    *this = DdsImage();
    if (length < kMagicSize || std::memcmp(bytes, "DDS ", 4) != 0) fail("not a DDS file");
    if (length < kMagicSize + kHeaderSize) fail("DDS file is truncated: the header needs 128 bytes, the file has " + std::to_string(length));
    const uint8_t* header = bytes + kMagicSize;
    size_t offset = kMagicSize + kHeaderSize;

    const uint32_t width = readU32(header + kWidth), height = readU32(header + kHeight);
    const uint32_t pfFlags = readU32(header + kPfFlags);

    if (pfFlags & kPfFourCC) {
        const uint32_t code = readU32(header + kFourCC);
        _compressed = true;
        if (code == fourCC("DXT1")) {
            _format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        } else if (code == fourCC("DXT3")) {
            _format = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        } else if (code == fourCC("DXT5")) {
            _format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        } else if (code == fourCC("DX10")) {
            // The extension header's DXGI format is not consulted: DX10 files are taken as BC7.
            if (length < offset + kDx10Size) fail("DDS file is truncated: the DX10 header is missing");
            offset += kDx10Size;
            _format = GL_COMPRESSED_RGBA_BPTC_UNORM;
        } else if (code == fourCC("BC5U")) {
            fail("BC5 format not yet supported!");
        } else {
            fail("unknown texture compression '" + fourCCText(code) + "'");
        }
        _unitBytes = unsigned(blockBytes(_format));
    } else {
        const uint32_t bits = readU32(header + kBitCount);
        const uint32_t r = readU32(header + kRMask), g = readU32(header + kGMask), b = readU32(header + kBMask);
        const uint32_t a = (pfFlags & kPfAlphaPixels) ? readU32(header + kAMask) : 0;
        _pixelType = GL_UNSIGNED_BYTE;
        if ((pfFlags & kPfRgb) && bits == 32 && r == 0xff0000 && g == 0xff00 && b == 0xff && (a == 0xff000000 || a == 0)) {
            _pixelFormat = GL_BGRA;
            _format = a ? GL_RGBA8 : GL_RGB8;  // without an alpha mask the fourth byte is padding
            _unitBytes = 4;
        } else if ((pfFlags & kPfRgb) && bits == 32 && r == 0xff && g == 0xff00 && b == 0xff0000 && (a == 0xff000000 || a == 0)) {
            _pixelFormat = GL_RGBA;
            _format = a ? GL_RGBA8 : GL_RGB8;
            _unitBytes = 4;
        } else if ((pfFlags & kPfRgb) && bits == 24 && r == 0xff0000 && g == 0xff00 && b == 0xff) {
            _pixelFormat = GL_BGR;
            _format = GL_RGB8;
            _unitBytes = 3;
        } else if ((pfFlags & kPfRgb) && bits == 24 && r == 0xff && g == 0xff00 && b == 0xff0000) {
            _pixelFormat = GL_RGB;
            _format = GL_RGB8;
            _unitBytes = 3;
        } else if ((pfFlags & kPfLuminance) && bits == 8) {
            _pixelFormat = GL_LUMINANCE;
            _format = GL_LUMINANCE8;
            _unitBytes = 1;
        } else {
            fail("unknow texture format");
        }
    }

    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        fail("DDS header gives an impossible size " + std::to_string(width) + " x " + std::to_string(height));
    }

    // Levels: the header's count when it names more than one, never more than the chain to 1 x 1.
    uint32_t possible = 1;
    for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++possible;
    const uint32_t levels = std::clamp<uint32_t>(readU32(header + kMipCount), 1, possible);

    for (uint32_t level = 0; level < levels; ++level) {
        Surface s;
        s.width = std::max<uint32_t>(1, width >> level);
        s.height = std::max<uint32_t>(1, height >> level);
        const size_t size = levelBytes(s.width, s.height, _compressed, _unitBytes);
        if (length - offset < size) {
            fail("DDS file is truncated: level " + std::to_string(level) + " (" + std::to_string(s.width) + " x " +
                 std::to_string(s.height) + ") needs " + std::to_string(size) + " bytes, " +
                 std::to_string(length - offset) + " are left");
        }
        s.bytes.assign(bytes + offset, bytes + offset + size);
        offset += size;
        if (_format == GL_COMPRESSED_RGBA_BPTC_UNORM) {
            // BC7 levels are delivered as stored.
        } else if (_compressed) {
            flipDxt(s, _format);
        } else {
            flipRows(s, _unitBytes);
        }
        if (level == 0) {
            _base = std::move(s);
        } else {
            _mipmaps.push_back(std::move(s));
        }
    }
}

}  // namespace orv::nv_dds
