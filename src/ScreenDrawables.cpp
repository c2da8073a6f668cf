/*
 * Gives the shared list and font their storage; the list's raw pointers keep no drawable alive.
 */
#include "ScreenDrawables.h"

namespace orv {

std::vector<const sf::Drawable*> screenDrawables;
sf::Font defaultFont;

}  // namespace orv
