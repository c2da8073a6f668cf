#pragma once
// Sampled keyboard and mouse state, and the key-name table.
#include <SFML/System/Vector2.hpp>
#include <array>
#include <optional>
#include <string>

namespace sf {
class Window;
}

namespace orv {

constexpr int kKeyCount = 101;  // SFML 2 key codes 0..100
constexpr int kAnyKey = 101;    // pseudo-key "Any"

extern const std::array<std::string, kKeyCount + 1> keyNames;

extern std::array<bool, kKeyCount + 1> keyHeld;
extern std::array<bool, kKeyCount + 1> keyWentDown;
extern std::array<bool, kKeyCount + 1> keyWentUp;
extern std::array<bool, 2> mouseHeld;
extern std::array<bool, 2> mouseWentDown;
extern std::array<bool, 2> mouseWentUp;
extern sf::Vector2i mousePosition;
extern sf::Vector2i previousMousePosition;
extern bool mouseLocked;
// Whether the last lock operation hid the cursor (the lock was turned on); the overlay binding,
// which sets the cursor's visibility every frame, keeps it hidden then.
extern bool cursorHiddenByLock;

// Polls keys and mouse buttons; once per fixed step while the window has the focus.
void sampleInput();
// Polls the cursor and re-centres it when locked; once per frame while the window has the focus.
// When it re-centred the cursor it returns where the cursor now is inside the window (the
// centre), so that nothing else has to ask the display server again in this frame.
std::optional<sf::Vector2i> sampleMouse(sf::Window& window);
void setMouseLock(sf::Window& window, bool locked);
// Shows or hides the cursor over the window. Every change goes through here, so the window system
// is asked only when the visibility really changes (each request is a flush to the display server,
// and the overlay states its wish every frame).
void setCursorVisible(sf::Window& window, bool visible);
void toggleMouseLock(sf::Window& window);
// Confines the pointer to the window (true) or lets it leave (false). The window system releases
// the grab while the window lacks the focus and takes it again when the focus returns.
void setMouseGrab(sf::Window& window, bool grabbed);

}  // namespace orv
