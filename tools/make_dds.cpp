// Writes a magenta and black checker DDS of any format the engine reads, with a full mipmap
// chain: handy to try the texture loader by hand. (The game's own textures, the fallback
// "error.dds" among them, are made by tools/assetgen at build time.)
//
//   g++ -std=c++20 -O2 -o /tmp/make_dds tools/make_dds.cpp
//   /tmp/make_dds /tmp/checker.dds                         # 64 x 64, cells of 8, DXT1
//   /tmp/make_dds out.dds 256 32 BC7                       # size, cell size, format
#include <cstdio>
#include <cstring>
#include <string>

#include "dds_writer.h"

using namespace orv::ddswrite;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.dds [size=64] [cell=8] [DXT1|DXT3|DXT5|BC7|BGRA|RGBA|BGRX|BGR|RGB|L8]\n", argv[0]);
        return 2;
    }
    const unsigned size = argc > 2 ? unsigned(std::stoul(argv[2])) : 64;
    const unsigned cell = argc > 3 ? unsigned(std::stoul(argv[3])) : 8;
    const std::string name = argc > 4 ? argv[4] : "DXT1";
    const struct {
        const char* name;
        Format format;
    } formats[] = {{"DXT1", Format::DXT1},     {"DXT3", Format::DXT3},     {"DXT5", Format::DXT5}, {"BC7", Format::BC7},
                   {"BGRA", Format::BGRA32},   {"RGBA", Format::RGBA32},   {"BGRX", Format::BGRX32},
                   {"BGR", Format::BGR24},     {"RGB", Format::RGB24},     {"L8", Format::L8}};
    const Format* format = nullptr;
    for (const auto& f : formats)
        if (name == f.name) format = &f.format;
    if (!format || size == 0 || cell == 0) {
        std::fprintf(stderr, "bad size, cell or format\n");
        return 2;
    }
    const Picture picture = checker(size, cell, Rgba{255, 0, 255, 255}, Rgba{0, 0, 0, 255});
    const std::vector<uint8_t> bytes = encode(picture, *format, true);
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %ux%u %s checker, %zu bytes\n", argv[1], size, size, name.c_str(), bytes.size());
    return 0;
}
