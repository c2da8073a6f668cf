#pragma once
// One 2-D GL texture loaded from a DDS or PNG file, with mipmaps, trilinear and maximum
// anisotropic filtering.
#include <glm/glm.hpp>
#include <string>

namespace orv {

class Texture {
public:
    Texture() = default;
    // Deletes the GL texture (the cache keeps textures for the whole run, so this rarely runs).
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Loads a texture by full path, preferring the ".dds" counterpart of a ".png" name.
    // Null when nothing could be loaded (messages on standard output); never throws.
    static Texture* load(const std::string& path);
    // Throws std::exception with a message saying what was wrong.
    static Texture* loadDDS(const std::string& path);
    // Throws std::runtime_error when the image cannot be decoded.
    static Texture* loadPNG(const std::string& path);

    unsigned _id = 0;      // GL texture name, target GL_TEXTURE_2D
    glm::vec2 _size{0.f};  // base level width and height in pixels
};

}  // namespace orv
