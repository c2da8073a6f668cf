#pragma once
// The 2-D drawables (texts, sprites) drawn over the 3-D image each frame, in list order.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Font.hpp>
#include <vector>

namespace orv {

extern std::vector<const sf::Drawable*> screenDrawables;

// The font of screen text, loaded from "fonts/arial.ttf" before the scene script runs (or a system
// font standing in for it, see core/DefaultFont).
extern sf::Font defaultFont;

}  // namespace orv
