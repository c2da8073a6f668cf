#pragma once
// The mouse sampling reads the pointer's desktop position and, while the mouse is locked, the
// window's position, once per frame. SFML answers them with four X round trips: a pointer query,
// and for the window the absolute origin of its drawable area, its parent and that parent's
// geometry (to allow for a frame a window manager may have put around it). One pointer query on
// the window answers both where the window system agrees: it reports the pointer relative to the
// desktop and relative to the drawable area, and without a frame around the window the drawable
// area starts where SFML places the window.
//
// Whether it agrees is checked against the window's place as SFML reports it (windowPlaceOf) at
// the first reading and again every kRecheckEvery readings (a window manager could start or
// change its frame later); while it does not, that place answers. Between two checks a change of frame can go unnoticed: the mouse lock then
// re-centres on a point off by the frame's size, which does not change the movement it measures.
//
// The frame asks for the keyboard focus first (windowFocusWithInput): that round trip brings
// the pointer's answer along, and the next reading of the same window takes it instead of asking
// again (the keys and buttons too, for the first fixed step's sampling: see KeyboardPoll.h). The
// focus is asked at the start of the frame, the keys in its fixed steps and the pointer after
// them; all belong to the same instant of the frame.
#include <SFML/System/Vector2.hpp>

namespace sf {
class Window;
}

namespace orv::devices {

// The window's place on the desktop as SFML's getPosition reports it, asked on the engine's own
// connection: a destroyed window or a lost display makes the question fail, where SFML's walk up
// the window tree never ends. Once the display is lost, (0, 0).
sf::Vector2i windowPlaceOf(const sf::Window& window);

// Whether the window has the keyboard focus, as its hasFocus() answers, asked in one round trip
// together with the pointer, the keys and the mouse buttons (see platform/FocusPointerQuery.h). The
// pointer's answer waits for the next PointerReading of this window, the keys and buttons for the
// next pollKeysAndButtons; a later call replaces them.
bool windowFocusWithInput(const sf::Window& window);

class PointerReading {
public:
    // Queries the pointer (one round trip on X11), unless the focus question has just answered it.
    explicit PointerReading(const sf::Window& window);
    // The pointer's desktop position, as sf::Mouse::getPosition gives it.
    sf::Vector2i desktop() const { return _desktop; }
    // The window's position, as its getPosition gives it.
    sf::Vector2i windowPlace(const sf::Window& window) const;

    static constexpr int kRecheckEvery = 120;

private:
    sf::Vector2i _desktop;
    sf::Vector2i _origin;
    bool _queried = false;
};

}  // namespace orv::devices
