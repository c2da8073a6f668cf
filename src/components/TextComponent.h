#pragma once
// A line of screen-space text, drawn by the frame loop over the 3-D image from screenDrawables.
// It is placed once, at its start, from its object's local position.
#include <SFML/Graphics/Text.hpp>
#include <string>

#include "DynamicBehaviour.h"

namespace orv {

class Registry;

class TextComponent : public DynamicBehaviour {
public:
    // White bold 24-pixel text "Unassigned text" with a 3-pixel dark blue outline, in the default
    // font, entered into screenDrawables. A text made during a frame is drawn by that frame,
    // before its start: the frame places it first (placeUnstarted), so it never shows at the
    // top-left corner for a frame before moving to its place.
    TextComponent();
    // Leaves screenDrawables too: however a text goes, no pointer to it stays behind.
    ~TextComponent() override;

    // The bytes are read as UTF-8 when they are UTF-8, else as Latin-1 (see characters).
    void setText(const std::string& text);
    // The characters a text's bytes stand for: decoded as UTF-8 when the bytes are well-formed
    // UTF-8, otherwise one per byte, byte value = code point (Latin-1). What setText shows and
    // measure measures.
    static sf::String characters(const std::string& text);

    // The bounds of a text drawn as this component draws it (default font, bold, outlined) at
    // the given character size, relative to its placement point.
    static sf::FloatRect measure(const std::string& text, unsigned characterSize);

    // Window position (-x, y) from the owner's local position: x is mirrored.
    void start() override;
    // Places every text not started yet as its start will, from its owner's local position now.
    // The frame loop calls it before it draws the screen.
    static void placeUnstarted(const Registry& registry);
    void onDestroy() override;
    void update() override {}
    void fixedUpdate() override {}
    void onRender() override {}

    sf::Text _text;

private:
    void place();
    void leaveScreen();
};

}  // namespace orv
