/*
 * Draws a 64 x 64 icon pixel by pixel in memory and saves it through SFML. Each pixel gets a light
 * value from its position, which then tints both the background tile and the crate drawn over it.
 */
#include "tools/DefaultIcon.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>

namespace orv {

bool writeDefaultIcon(const std::string& path) {
    constexpr unsigned kSize = 64;
    sf::Image image;
    image.create(kSize, kSize, sf::Color(0, 0, 0, 0));
    const float centre = (kSize - 1) / 2.0f;
    for (unsigned y = 0; y < kSize; ++y) {
        for (unsigned x = 0; x < kSize; ++x) {
            float dx = (x - centre) / centre, dy = (y - centre) / centre;
            // A rounded dark tile, brighter towards its top where the light is.
            float corner = std::max(std::abs(dx), std::abs(dy));
            // Only the outermost ring passes 0.97 (x = 1 gives 30.5 / 31.5 = 0.968); its pixels
            // near a corner keep the transparent fill.
            if (corner > 0.97f && std::hypot(std::abs(dx) - 0.8f, std::abs(dy) - 0.8f) > 0.17f &&
                std::abs(dx) > 0.8f && std::abs(dy) > 0.8f)
                continue;
            // Full light is at dy = -0.6; at the middle of the bottom edge 1 - 1.6 * 0.7 is
            // negative and clamps to 0.
            float light = std::clamp(1.0f - std::hypot(dx, dy + 0.6f) * 0.7f, 0.0f, 1.0f);
            auto level = [&](float base, float lit) { return static_cast<sf::Uint8>(std::clamp(base + lit * light, 0.0f, 255.0f)); };
            sf::Color colour(level(18, 60), level(18, 55), level(24, 45));
            // The crate: a warm square in the middle with darker planks.
            if (x >= 18 && x < 46 && y >= 20 && y < 48) {
                // Dark are a frame three pixels wide and diagonal stripes, where x + y leaves 0 or
                // 1 modulo 14.
                bool edge = x < 21 || x >= 43 || y < 23 || y >= 45 || (x + y) % 14 < 2;
                colour = edge ? sf::Color(level(90, 60), level(60, 40), level(30, 20))
                              : sf::Color(level(150, 90), level(105, 70), level(55, 35));
            }
            image.setPixel(x, y, colour);
        }
    }
    return image.saveToFile(path);
}

}  // namespace orv
