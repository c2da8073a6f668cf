// Bounded fuzzing of the DDS reader: mutated files of every format, with header fields set to
// awkward values, each in a heap block of exactly its own length so that AddressSanitizer
// catches any read past the end. Accepted images must describe exactly the bytes they hold.
#include <gtest/gtest.h>
#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>

#include "../tools/dds_writer.h"
#include "core/nv_dds.h"

using namespace orv::ddswrite;

namespace {

// The unit is a 4x4 block for compressed images and a pixel otherwise. Partial blocks round up: a
// 12x3 DXT1 level is 3 * 1 blocks of 8 bytes, or 24, while BGRA32 needs 12 * 3 * 4 = 144.
size_t expectedBytes(const orv::nv_dds::DdsImage& image, const orv::nv_dds::Surface& s) {
    if (image.compressed()) return size_t((s.width + 3) / 4) * ((s.height + 3) / 4) * image.unitBytes();
    return size_t(s.width) * s.height * image.unitBytes();
}

}  // namespace

TEST(TextureFuzz, MutatedDdsFilesNeverReadOutsideAndDescribeTheirBytes) {
    std::vector<std::vector<uint8_t>> seeds;
    // A height of 3 does not fill a block, and the chain 12x3, 6x1, 3x1, 1x1 has height reaching 1
    // before width does.
    Picture picture = checker(12, 3, Rgba{255, 0, 255, 255}, Rgba{0, 0, 0, 40});
    for (Format f : {Format::DXT1, Format::DXT3, Format::DXT5, Format::BC7, Format::BGRA32, Format::RGBA32, Format::BGRX32,
                     Format::BGR24, Format::RGB24, Format::L8})
        for (bool mipmaps : {false, true}) seeds.push_back(encode(picture, f, mipmaps));

    const uint32_t awkward[] = {0, 1, 2, 3, 4, 5, 7, 8, 16, 24, 32, 0x7fffffff, 0x80000000, 0xffffffff, 65536, 65537,
                                0x31545844 /*DXT1*/, 0x35545844 /*DXT5*/, 0x30315844 /*DX10*/, 0x55354342 /*BC5U*/,
                                0x4, 0x40, 0x41, 0x20000, 0xff, 0xff00, 0xff0000, 0xff000000};
    // These are the header's height, width, mipmap count, pixel format flags, four-character code,
    // bit count and four channel masks.
    const size_t fields[] = {4 + 8, 4 + 12, 4 + 24, 4 + 76, 4 + 80, 4 + 84, 4 + 88, 4 + 92, 4 + 96, 4 + 100};

    // The fixed seed repeats the same mutations on each run of one build, but the time limit
    // decides how many of them are reached.
    std::mt19937 rng(42);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int runs = 0, accepted = 0;
    for (; runs < 200000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        std::vector<uint8_t> file = seeds[size_t(runs) % seeds.size()];
        const int steps = 1 + int(rng() % 3);
        for (int i = 0; i < steps; ++i) {
            // The four mutations set a header field, change one byte, cut the file (possibly to
            // nothing), or insert up to 63 equal bytes, which shifts everything behind them.
            switch (rng() % 4) {
                case 0: put32(file, fields[rng() % std::size(fields)], awkward[rng() % std::size(awkward)]); break;
                case 1: file[rng() % file.size()] = uint8_t(rng()); break;
                case 2: file.resize(rng() % (file.size() + 1)); break;
                case 3: file.insert(file.begin() + std::ptrdiff_t(rng() % (file.size() + 1)), size_t(rng() % 64), uint8_t(rng())); break;
            }
            // Stopping here also keeps the next step from computing a remainder by zero on an
            // emptied file.
            if (file.size() < 128) break;  // later field writes need the header
        }
        // A vector shortened by resize keeps its old capacity, so a read past its size could stay
        // inside the allocation unnoticed.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size() ? file.size() : 1]);
        std::copy(file.begin(), file.end(), exact.get());

        orv::nv_dds::DdsImage image;
        try {
            image.load(exact.get(), file.size());
        } catch (const std::runtime_error& e) {
            ASSERT_GT(std::strlen(e.what()), 0u);
            continue;
        }
        ++accepted;
        ASSERT_GT(image.width(), 0u);
        ASSERT_GT(image.height(), 0u);
        size_t total = expectedBytes(image, image.base());
        ASSERT_EQ(image.base().size(), total);
        unsigned w = image.width(), h = image.height();
        for (const orv::nv_dds::Surface& level : image.mipmaps()) {
            w = std::max(1u, w / 2), h = std::max(1u, h / 2);
            ASSERT_EQ(level.width, w);
            ASSERT_EQ(level.height, h);
            ASSERT_EQ(level.size(), expectedBytes(image, level));
            total += level.size();
        }
        // The levels and the 128 bytes of magic and header must fit in the file. It may be longer,
        // through a DX10 header or inserted bytes.
        ASSERT_LE(total + 128, file.size());
    }
    // Without this, a reader that refused every file would pass.
    EXPECT_GT(accepted, 0);
    std::printf("%d mutated DDS files, %d accepted\n", runs, accepted);
}
