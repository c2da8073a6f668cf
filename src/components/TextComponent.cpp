#include "components/TextComponent.h"

#include <algorithm>
#include <string>

#include "GameObject.h"
#include "Registry.h"
#include "ScreenDrawables.h"
#include "core/Utf8.h"

namespace orv {

namespace {

void applyStyle(sf::Text& text) {
    text.setFont(defaultFont);
    text.setFillColor(sf::Color::White);
    text.setStyle(sf::Text::Bold);
    text.setOutlineColor(sf::Color(0, 0, 120, 255));
    text.setOutlineThickness(3.0f);
}

}  // namespace

TextComponent::TextComponent() {
    applyStyle(_text);
    _text.setCharacterSize(24);
    _text.setString("Unassigned text");
    screenDrawables.push_back(&_text);
}

sf::FloatRect TextComponent::measure(const std::string& text, unsigned characterSize) {
    sf::Text probe;
    applyStyle(probe);
    probe.setCharacterSize(characterSize);
    probe.setString(characters(text));
    return probe.getLocalBounds();
}

TextComponent::~TextComponent() { leaveScreen(); }

sf::String TextComponent::characters(const std::string& text) {
    // Editors save UTF-8, so a text that is well-formed UTF-8 is read as UTF-8. Anything else is
    // read one character per byte as Latin-1 (byte value = code point), as texts always were:
    // converting through the C locale would drop every byte from 0x80 up. A Latin-1 text whose
    // bytes happen to form UTF-8 (a capital like "Ã" followed by a symbol like "©") reads as
    // UTF-8; real words in Latin-1 almost never do.
    if (isUtf8(text)) return sf::String::fromUtf8(text.begin(), text.end());
    std::basic_string<sf::Uint32> out;
    out.reserve(text.size());
    for (unsigned char byte : text) out.push_back(byte);
    return sf::String(out);
}

void TextComponent::setText(const std::string& text) { _text.setString(characters(text)); }

void TextComponent::start() { place(); }

void TextComponent::place() {
    if (_owner == nullptr) return;
    glm::vec3 local = _owner->getPos();
    _text.setPosition(-local.x, local.y);
}

void TextComponent::placeUnstarted(const Registry& registry) {
    registry._unstartedComponents.findIf([](StaticBehaviour* component) {
        if (auto* text = dynamic_cast<TextComponent*>(component)) text->place();
        return false;
    });
}

void TextComponent::onDestroy() { leaveScreen(); }

void TextComponent::leaveScreen() {
    // The first entry only: the list holds each text once, and the others keep their order.
    auto it = std::find(screenDrawables.begin(), screenDrawables.end(), &_text);
    if (it != screenDrawables.end()) screenDrawables.erase(it);
}

}  // namespace orv
