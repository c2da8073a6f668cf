#include "core/Texture.h"

#include <GL/glew.h>
#include <SFML/Graphics/Image.hpp>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "core/AssetFile.h"
#include "core/GraphicsDriver.h"
#include "core/nv_dds.h"

namespace orv {

namespace {

// Trilinear filtering with the strongest anisotropy the driver offers (none on a software
// rasteriser, see GraphicsDriver.h).
void setSamplingState() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // 1 is the default: without the extension the parameter is not even known, so leave it alone.
    const float anisotropy = textureAnisotropy();
    if (anisotropy > 1.f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

// Errors left by earlier, unrelated calls must not be blamed on this upload.
void clearGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

std::string glErrorText(GLenum error) {
    std::ostringstream text;
    text << "0x" << std::hex << error;
    return text.str();
}

// Replaces the first occurrence of `from` (same length as `to`) in `path`; false when absent.
bool replaceFirst(std::string& path, const char* from, const char* to) {
    size_t at = path.find(from);
    if (at == std::string::npos) return false;
    path.replace(at, 4, to);
    return true;
}

}  // namespace

Texture::~Texture() {
    if (_id != 0) glDeleteTextures(1, &_id);
}

Texture* Texture::load(const std::string& original) {
    std::string path = original;
    // A PNG name is tried as a DDS first; the substitution is a plain substring search, so a
    // directory whose name contains ".png" is rewritten as well.
    const bool redirected = replaceFirst(path, ".png", ".dds");
    if (redirected) std::cout << "PNG texture found, attempting to load DDS counterpart instead: " << path << std::endl;

    if (path.find(".dds") != std::string::npos) {
        try {
            return loadDDS(path);
        } catch (const std::exception& e) {
            if (redirected) {
                std::cout << "Fallback to the old PNG system, attempting to load as PNG" << std::endl;
                replaceFirst(path, ".dds", ".png");
            } else {
                std::cout << e.what() << std::endl;
            }
        }
    }
    if (path.find(".png") != std::string::npos) {
        try {
            return loadPNG(path);
        } catch (const std::exception& e) {
            std::cout << e.what() << std::endl;
            return nullptr;
        }
    }
    return nullptr;  // other extensions are not loadable; the cache reports the name
}

Texture* Texture::loadDDS(const std::string& path) {
    // Anything but a readable regular file is not opened (a FIFO would block); saying so, rather
    // than "not a DDS file", points at a wrong name or folder instead of a broken file.
    if (!isLoadableFile(path)) throw std::runtime_error("Texture file cannot be opened: " + path);
    std::ifstream file(path, std::ios::binary);
    nv_dds::DdsImage image;
    image.load(file);  // throws with the reason

    auto texture = std::make_unique<Texture>();
    clearGLErrors();
    glGenTextures(1, &texture->_id);
    glBindTexture(GL_TEXTURE_2D, texture->_id);
    texture->_size = glm::vec2(float(image.width()), float(image.height()));

    // Compressed levels go through the compressed upload. Uncompressed files cannot (the call
    // rejects plain pixel formats), so they take the ordinary upload with their own source
    // layout and tightly packed rows.
    GLint oldAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    if (!image.compressed()) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto upload = [&](GLint level, const nv_dds::Surface& s) {
        if (image.compressed()) {
            glCompressedTexImage2D(GL_TEXTURE_2D, level, image.format(), GLsizei(s.width), GLsizei(s.height), 0,
                                   GLsizei(s.size()), s.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, level, GLint(image.format()), GLsizei(s.width), GLsizei(s.height), 0,
                         image.pixelFormat(), image.pixelType(), s.data());
        }
    };
    upload(0, image.base());
    for (size_t i = 0; i < image.mipmaps().size(); ++i) upload(GLint(i + 1), image.mipmaps()[i]);
    if (image.mipmaps().empty()) {
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        // A chain that stops before 1 x 1 would leave the texture incomplete (black) under
        // mipmapped filtering: sampling ends at the last level the file holds.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(image.mipmaps().size()));
    }
    const GLenum error = glGetError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    setSamplingState();
    glBindTexture(GL_TEXTURE_2D, 0);
    if (error != GL_NO_ERROR) {
        // For example a compressed format the driver does not offer: the texture would draw black.
        throw std::runtime_error("the driver rejected the DDS texture " + path + " (GL error " + glErrorText(error) + ")");
    }
    std::cout << "Loaded texture of type DDS: " << path << std::endl;
    return texture.release();
}

Texture* Texture::loadPNG(const std::string& path) {
    sf::Image image;
    if (!isLoadableFile(path) || !image.loadFromFile(path)) throw std::runtime_error("PNG could not be loaded: " + path);
    image.flipVertically();

    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->_id);
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
    texture->_size = glm::vec2(float(image.getSize().x), float(image.getSize().y));
    glBindTexture(GL_TEXTURE_2D, texture->_id);
    // The driver compresses the picture on upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA, GLsizei(image.getSize().x), GLsizei(image.getSize().y), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.getPixelsPtr());
    glGenerateMipmap(GL_TEXTURE_2D);
    setSamplingState();
    glBindTexture(GL_TEXTURE_2D, 0);
    std::cout << "Loaded texture of type PNG: " << path << std::endl;
    return texture.release();
}

}  // namespace orv
