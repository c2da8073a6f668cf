// assetgen: writes the game's meshes, textures and sounds into a game folder.
// Usage: assetgen GAME_FOLDER [--list]   (files go to GAME_FOLDER/meshes, /textures and /sounds;
// --list describes each file: triangles and extents of meshes, sizes of textures, sound lengths)
// The output depends on nothing but this program: fixed seeds, no clock, no input files.
#include <cstdio>
#include <exception>
#include <string>

#include "Assets.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--list")) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER [--list]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    assetgen::listing() = argc == 3;
    try {
        assetgen::makeMeshes(root);
        assetgen::makeTextures(root);
        assetgen::makeSounds(root);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    size_t total = 0;
    for (const auto& f : assetgen::writtenFiles()) total += f.bytes;
    std::printf("assetgen: wrote %zu files, %zu bytes, into %s\n", assetgen::writtenFiles().size(), total, root.c_str());
    return 0;
}
