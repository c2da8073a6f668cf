/*
 * Matches the GL renderer string against known software rasterisers and derives the texture
 * anisotropy and the start-up line from the result. The decisions depend only on their arguments;
 * thin wrappers ask the driver, and textureAnisotropy() keeps its first answer, so a context must
 * be current by then.
 */
#include "core/GraphicsDriver.h"

#include <GL/glew.h>

#include <SFML/Window/Context.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace orv {

namespace {

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each char is taken as
    // unsigned.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string rendererName() {
    const GLubyte* text = glGetString(GL_RENDERER);
    // std::string must not be built from the null that glGetString can return.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

bool isSoftwareRasteriser(const std::string& renderer) {
    const std::string name = lowerCase(renderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

bool probeSoftwareRasteriser() {
    sf::Context probe;  // current while it lives
    return isSoftwareRasteriser(rendererName());
}

float anisotropyFor(const std::string& renderer, float strongestOffered) {
    // An offer of 0 becomes 1 and 16 stays 16; a software renderer gets 1 whatever is offered.
    return isSoftwareRasteriser(renderer) ? 1.f : std::max(1.f, strongestOffered);
}

std::string driverReport(const std::string& renderer) {
    return isSoftwareRasteriser(renderer) ? "Software rasteriser (" + renderer + "): anisotropic filtering off" : "";
}

float textureAnisotropy() {
    // Read once: the answer cannot change while the process runs.
    static const float anisotropy = [] {
        const std::string renderer = rendererName();
        GLfloat strongest = 0.f;
        if (!isSoftwareRasteriser(renderer)) {
            // Errors are drained afterwards so later checks do not see them, with a cap that ends
            // the loop even if the error persists.
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &strongest);
            // Drivers without the extension leave the value at 0 (and may flag the query).
            for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
            }
        }
        return anisotropyFor(renderer, strongest);
    }();
    return anisotropy;
}

void reportGraphicsDriver() {
    const std::string line = driverReport(rendererName());
    if (!line.empty()) std::cout << line << std::endl;
}

}  // namespace orv
