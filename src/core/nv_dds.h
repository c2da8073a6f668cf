#pragma once
// Reads the first image of a DDS file (base level and mipmap chain) into memory, ready for a
// GL upload. Every read is checked against the bytes the file actually holds: a truncated file or
// a header that promises more than the file contains fails with a message, never reads past it.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace orv::nv_dds {

// One level of the image: its size and its bytes, rows ordered bottom first (GL's order) for
// DXT and uncompressed images, as stored for BC7.
struct Surface {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> bytes;
    size_t size() const { return bytes.size(); }
    const uint8_t* data() const { return bytes.data(); }
};

class DdsImage {
public:
    // Parses a whole DDS file from `in` (positioned at its start). Throws std::runtime_error with
    // the reason: "not a DDS file", "BC5 format not yet supported!", "unknown texture compression
    // 'XXXX'", "unknow texture format", or a message naming a truncated or inconsistent header.
    void load(std::istream& in);
    // The same on bytes already in memory.
    void load(const uint8_t* bytes, size_t length);

    // GL internal format: a GL_COMPRESSED_* enum for compressed images, else GL_RGBA8, GL_RGB8
    // or GL_LUMINANCE8.
    unsigned format() const { return _format; }
    bool compressed() const { return _compressed; }
    // For uncompressed images, the source format and type of glTexImage2D (GL_BGRA,
    // GL_UNSIGNED_BYTE, ...); 0 for compressed ones.
    unsigned pixelFormat() const { return _pixelFormat; }
    unsigned pixelType() const { return _pixelType; }
    // Bytes per 4x4 block for compressed images, bytes per pixel otherwise.
    unsigned unitBytes() const { return _unitBytes; }

    unsigned width() const { return _base.width; }
    unsigned height() const { return _base.height; }
    const Surface& base() const { return _base; }
    // Further levels after the base, largest first (empty when the file holds only the base).
    const std::vector<Surface>& mipmaps() const { return _mipmaps; }

private:
    unsigned _format = 0, _pixelFormat = 0, _pixelType = 0, _unitBytes = 0;
    bool _compressed = false;
    Surface _base;
    std::vector<Surface> _mipmaps;
};

// Flips one DXT-compressed level vertically in place (block rows swapped, each block's pixel
// rows reversed). `format` is one of the three S3TC enums. Exposed for tests.
void flipDxt(Surface& surface, unsigned format);

}  // namespace orv::nv_dds
