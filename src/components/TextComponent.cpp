#include "components/TextComponent.h"

#include <algorithm>
#include <string>

#include "GameObject.h"
#include "ScreenDrawables.h"

namespace orv {

TextComponent::TextComponent() {
    _text.setFont(defaultFont);
    _text.setCharacterSize(24);
    _text.setFillColor(sf::Color::White);
    _text.setString("Unassigned text");
    _text.setStyle(sf::Text::Bold);
    _text.setOutlineColor(sf::Color(0, 0, 120, 255));
    _text.setOutlineThickness(3.0f);
    screenDrawables.push_back(&_text);
}

TextComponent::~TextComponent() { leaveScreen(); }

void TextComponent::setText(const std::string& text) {
    // One character per byte, taken as Latin-1 (byte value = code point): converting through the
    // C locale would drop every byte from 0x80 up.
    std::basic_string<sf::Uint32> characters;
    characters.reserve(text.size());
    for (unsigned char byte : text) characters.push_back(byte);
    _text.setString(sf::String(characters));
}

void TextComponent::start() {
    if (_owner == nullptr) return;
    glm::vec3 local = _owner->getPos();
    _text.setPosition(-local.x, local.y);
}

void TextComponent::onDestroy() { leaveScreen(); }

void TextComponent::leaveScreen() {
    // The first entry only: the list holds each text once, and the others keep their order.
    auto it = std::find(screenDrawables.begin(), screenDrawables.end(), &_text);
    if (it != screenDrawables.end()) screenDrawables.erase(it);
}

}  // namespace orv
