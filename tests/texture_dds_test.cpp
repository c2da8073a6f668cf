// The DDS reader on small generated files of every format, and on broken ones.
#include <gtest/gtest.h>
#include <GL/glew.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../tools/dds_writer.h"
#include "core/nv_dds.h"

using namespace orv::ddswrite;
using orv::nv_dds::DdsImage;

namespace {

// Returns the exception's text, or an empty string when the image loads. A broken file that is
// accepted therefore fails the comparison with its expected message. An empty vector may pass a
// null pointer with size 0.
std::string loadError(const std::vector<uint8_t>& bytes) {
    DdsImage image;
    try {
        image.load(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Every row a colour (and alpha) of its own, so each 4x4 block has one brightest and one darkest
// row and encoding is independent of the row order.
Picture rowPicture(unsigned width, unsigned height) {
    // Red rises and blue falls with y, while green depends on x alone. Alpha drops by 13 a row, so
    // it stays in range up to 20 rows (255 - 19 * 13 = 8), and green up to 32 columns (31 * 8 =
    // 248); larger pictures would wrap.
    Picture p(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            p.at(x, y) = Rgba{uint8_t(y * 255 / height), uint8_t(x * 8), uint8_t(255 - y * 255 / height), uint8_t(255 - y * 13)};
    return p;
}

// Row 0 takes the last row and so on, with columns untouched. Encoding this picture gives the
// expected bytes without using the reader's own flipping code.
Picture flipped(const Picture& p) {
    Picture f(p.width, p.height);
    for (unsigned y = 0; y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x) f.at(x, y) = p.at(x, p.height - 1 - y);
    return f;
}

}  // namespace

// This test goes through the stream overload of load, while the tests of flipping and of broken
// headers pass a pointer and a size.
TEST(DdsReader, ReadsEveryFormatWithItsLevels) {
    struct Case {
        Format format;
        unsigned glFormat, pixelFormat;
        bool compressed;
    };
    // Compressed formats expect pixel format 0, since GL takes their blocks without a separate
    // pixel layout. BGRX32 pairs GL_RGB8 with GL_BGRA because its pixels still occupy four bytes,
    // although the fourth is not kept as alpha.
    const Case cases[] = {
        {Format::DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, true},
        {Format::DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, true},
        {Format::DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, true},
        {Format::BC7, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, true},
        {Format::BGRA32, GL_RGBA8, GL_BGRA, false},
        {Format::RGBA32, GL_RGBA8, GL_RGBA, false},
        {Format::BGRX32, GL_RGB8, GL_BGRA, false},
        {Format::BGR24, GL_RGB8, GL_BGR, false},
        {Format::RGB24, GL_RGB8, GL_RGB, false},
        {Format::L8, GL_LUMINANCE8, GL_LUMINANCE, false},
    };
    for (const Case& c : cases) {
        for (bool mipmaps : {false, true}) {
            const std::vector<uint8_t> file = encode(rowPicture(16, 8), c.format, mipmaps);
            std::istringstream in(std::string(file.begin(), file.end()));
            DdsImage image;
            ASSERT_NO_THROW(image.load(in)) << int(c.format);
            EXPECT_EQ(image.format(), c.glFormat);
            EXPECT_EQ(image.compressed(), c.compressed);
            EXPECT_EQ(image.pixelFormat(), c.pixelFormat);
            EXPECT_EQ(image.width(), 16u);
            EXPECT_EQ(image.height(), 8u);
            // 16x8 halves to 8x4, 4x2, 2x1, 1x1.
            ASSERT_EQ(image.mipmaps().size(), mipmaps ? 4u : 0u);
            // The base level is not part of mipmaps(), so index 0 is the 8x4 level, index 1 is 4x2
            // and index 3 is 1x1.
            if (mipmaps) {
                EXPECT_EQ(image.mipmaps()[1].width, 4u);
                EXPECT_EQ(image.mipmaps()[1].height, 2u);
                EXPECT_EQ(image.mipmaps()[3].width, 1u);
            }
        }
    }
}

// The reader turns DXT levels upside down (GL's first row is the bottom one) and leaves BC7 as
// stored. Uncompressed levels are turned like DXT ones, so all kinds but BC7 agree with PNG.
TEST(DdsReader, FlipsDxtAndPlainLevelsButNotBc7) {
    // Twelve rows make three rows of blocks. A correct flip has to swap the outer block rows and
    // also reverse the rows inside every block, including the middle one, which stays in place.
    const Picture picture = rowPicture(8, 12);
    for (Format format : {Format::DXT1, Format::DXT3, Format::DXT5, Format::BGRA32, Format::RGB24, Format::L8}) {
        DdsImage image;
        const std::vector<uint8_t> file = encode(picture, format);
        image.load(file.data(), file.size());
        // Comparing whole encoded levels works because flipping before encoding and flipping after
        // it must give identical bytes for this picture.
        EXPECT_EQ(image.base().bytes, encodeLevel(flipped(picture), format)) << int(format);
    }
    DdsImage bc7;
    const std::vector<uint8_t> file = encode(picture, Format::BC7);
    bc7.load(file.data(), file.size());
    EXPECT_EQ(bc7.base().bytes, encodeLevel(picture, Format::BC7));
}

TEST(DdsReader, FlipsTheValidRowsOfLevelsLowerThanABlock) {
    for (Format format : {Format::DXT1, Format::DXT5}) {
        DdsImage image;
        const std::vector<uint8_t> file = encode(rowPicture(8, 8), format, true);
        image.load(file.data(), file.size());
        // Level 2 is 2x2: one block whose colour rows 0 and 1 swap, rows 2 and 3 stay.
        const orv::nv_dds::Surface& two = image.mipmaps()[1];
        ASSERT_EQ(two.height, 2u);
        // A DXT1 block is 8 bytes of colour. A DXT5 block is 16, with alpha in the first 8 and
        // colour in the last 8, so unit - 8 is the offset of the colour part in both.
        const size_t unit = format == Format::DXT1 ? 8 : 16;
        // For DXT1 the levels take 32, 8, 8 and 8 bytes after a 128-byte header, 184 in all. The
        // 2x2 level then starts at 184 - 16 = 168.
        const size_t levelStart = file.size() - unit - unit;  // last two levels are one block each
        const uint8_t* original = file.data() + levelStart + (unit - 8);
        const uint8_t* result = two.data() + (unit - 8);
        // A colour block starts with two 16-bit endpoint colours, followed by one byte of 2-bit
        // indices per row, so bytes 4 to 7 are rows 0 to 3. Reversing all four would move padding
        // rows into the two rows that are visible.
        EXPECT_EQ(result[4], original[5]);
        EXPECT_EQ(result[5], original[4]);
        EXPECT_EQ(result[6], original[6]);
        EXPECT_EQ(result[7], original[7]);
    }
}

TEST(DdsReader, BrokenFilesFailWithAMessage) {
    const std::vector<uint8_t> good = encode(rowPicture(8, 8), Format::DXT1, true);
    // Each call patches a fresh copy of the good file, so a case differs from a loadable file in
    // one field only. Offsets are written as 4 + n because the header follows the four magic
    // bytes.
    auto with = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> f = good;
        put32(f, offset, value);
        return f;
    };
    // The first character goes in the lowest byte, as the file stores it little-endian. The
    // uint8_t casts keep a negative char from spreading its sign bits over the others.
    auto fourcc = [](const char* s) { return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24; };
    std::vector<uint8_t> plain = encode(rowPicture(8, 8), Format::BGRA32);
    std::vector<uint8_t> rgb565 = plain;
    // Sixteen bits per pixel with 5, 6 and 5 bit masks describe a valid DDS layout, but one the
    // reader is expected to refuse.
    put32(rgb565, 4 + 84, 16), put32(rgb565, 4 + 88, 0xf800), put32(rgb565, 4 + 92, 0x7e0), put32(rgb565, 4 + 96, 0x1f);
    const std::vector<uint8_t> bc7 = encode(rowPicture(8, 8), Format::BC7);
    std::vector<uint8_t> single = encode(rowPicture(8, 8), Format::DXT1);
    // One 8x8 DXT1 level fills 32 bytes, so level 0 is complete and the missing data is first
    // noticed at level 1.
    put32(single, 4 + 24, 4);  // claims four levels, holds one

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string message;  // the message, or its beginning
    };
    // The cut points choose the message: 130 bytes leave two of level 0 after the 128-byte header,
    // and 135 leave seven of the DX10 header that follows it. A width of 4096 would need 1024 * 2
    // blocks of 8 bytes, far more than the file holds.
    const Case cases[] = {
        {"empty", {}, "not a DDS file"},
        {"wrong magic", std::vector<uint8_t>{'D', 'D', 'S', 'X', 0, 0, 0, 0}, "not a DDS file"},
        {"png bytes", std::vector<uint8_t>{0x89, 'P', 'N', 'G'}, "not a DDS file"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 60), "DDS file is truncated: the header"},
        {"dx10 header cut", std::vector<uint8_t>(bc7.begin(), bc7.begin() + 135), "DDS file is truncated: the DX10"},
        {"data cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "DDS file is truncated: level 3"},
        {"base cut", std::vector<uint8_t>(good.begin(), good.begin() + 130), "DDS file is truncated: level 0"},
        {"lying width", with(4 + 12, 4096), "DDS file is truncated: level 0"},
        {"lying mip count", single, "DDS file is truncated: level 1"},
        {"huge size", with(4 + 8, 0xffffffff), "DDS header gives an impossible size"},
        {"zero width", with(4 + 12, 0), "DDS header gives an impossible size"},
        {"BC5", with(4 + 80, fourcc("BC5U")), "BC5 format not yet supported!"},
        {"unknown fourcc", with(4 + 80, fourcc("ATI2")), "unknown texture compression 'ATI2'"},
        {"unprintable fourcc", with(4 + 80, 0x01020304), "unknown texture compression '" + std::string(4, '?') + "'"},
        {"16-bit layout", rgb565, "unknow texture format"},
        {"no layout flags", with(4 + 76, 0), "unknow texture format"},
    };
    // Only the beginning is compared, so a message may go on with details; the full text is
    // printed on failure.
    for (const Case& c : cases) {
        const std::string message = loadError(c.file);
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.what << ": " << message;
    }
    // A mipmap count beyond the chain to 1 x 1 is capped rather than trusted.
    std::vector<uint8_t> capped = with(4 + 24, 1000);
    DdsImage image;
    ASSERT_NO_THROW(image.load(capped.data(), capped.size()));
    // Below 8x8 come 4x4, 2x2 and 1x1, so three levels remain of the 1000 claimed.
    EXPECT_EQ(image.mipmaps().size(), 3u);
}

// A stream that never opened yields no bytes, so it must end in the same error as an empty file.
// FAIL reports a load that throws nothing.
TEST(DdsReader, MissingFileIsNotADdsFile) {
    std::ifstream missing("/nonexistent/file.dds", std::ios::binary);
    DdsImage image;
    try {
        image.load(missing);
        FAIL() << "loaded a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not a DDS file");
    }
}
