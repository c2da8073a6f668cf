#include "Input.h"

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <SFML/Window/Window.hpp>

#include "input/DeviceInput.h"

namespace orv {

namespace {

std::array<std::string, kKeyCount + 1> buildKeyNames() {
    std::array<std::string, kKeyCount + 1> names;
    for (int i = 0; i < 26; ++i) names[i] = std::string(1, static_cast<char>('A' + i));
    for (int i = 0; i < 10; ++i) names[26 + i] = "Num" + std::to_string(i);
    const char* middle[] = {"Escape",   "LeftControl", "LeftShift", "LeftAlt",   "LeftSystem", "RightControl",
                            "RightShift", "RightAlt",  "RightSystem", "Menu",    "LeftBracket", "RightBracket",
                            "Semicolon", "Comma",      "Period",    "Quote",     "Slash",      "Backslash",
                            "Tilde",    "Equal",       "Hyphen",    "Space",     "Enter",      "Backspace",
                            "Tab",      "PageUp",      "PageDown",  "End",       "Home",       "Insert",
                            "Delete",   "Add",         "Subtract",  "Multiply",  "Divide",     "Left",
                            "Right",    "Up",          "Down"};
    for (int i = 0; i < 39; ++i) names[36 + i] = middle[i];
    for (int i = 0; i < 10; ++i) names[75 + i] = "Numpad" + std::to_string(i);
    for (int i = 0; i < 15; ++i) names[85 + i] = "F" + std::to_string(i + 1);
    names[100] = "Pause";
    names[101] = "Any";
    return names;
}

}  // namespace

const std::array<std::string, kKeyCount + 1> keyNames = buildKeyNames();

std::array<bool, kKeyCount + 1> keyHeld{};
std::array<bool, kKeyCount + 1> keyWentDown{};
std::array<bool, kKeyCount + 1> keyWentUp{};
std::array<bool, 2> mouseHeld{};
std::array<bool, 2> mouseWentDown{};
std::array<bool, 2> mouseWentUp{};
sf::Vector2i mousePosition{};
sf::Vector2i previousMousePosition{};
bool mouseLocked = true;
bool cursorHiddenByLock = false;

namespace {
// The cursor's visibility as last requested from the window system; unknown until the first
// request (the window system's own default is not asked).
std::optional<bool> cursorShown;
}  // namespace

void sampleInput() {
    bool anyHeld = false, anyDown = false, anyUp = false;
    std::array<bool, kKeyCount> down{};
    std::array<bool, 2> buttons{};
    devices::keysAndButtons(down, buttons);
    for (int k = 0; k < kKeyCount; ++k) {
        keyWentDown[k] = false;
        keyWentUp[k] = false;
        if (down[k]) {
            if (!keyHeld[k]) {
                keyWentDown[k] = true;
                anyDown = true;
            }
            keyHeld[k] = true;
            anyHeld = true;
        } else if (keyHeld[k]) {
            keyHeld[k] = false;
            keyWentUp[k] = true;
            anyUp = true;
        }
    }
    keyHeld[kAnyKey] = anyHeld;
    keyWentDown[kAnyKey] = anyDown;
    keyWentUp[kAnyKey] = anyUp;

    mouseWentDown = {false, false};
    mouseWentUp = {false, false};
    for (int b = 0; b < 2; ++b) {
        if (buttons[b]) {
            if (!mouseHeld[b]) mouseWentDown[b] = true;
            mouseHeld[b] = true;
        } else if (mouseHeld[b]) {
            mouseHeld[b] = false;
            mouseWentUp[b] = true;
        }
    }
}

std::optional<sf::Vector2i> sampleMouse(sf::Window& window) {
    // While the inspector held the input the pointer roamed over it, unseen by the game: the first
    // sampling after it starts afresh from where the pointer is (re-centred by the lock), with no
    // movement, instead of handing the game the whole way in one delta.
    const bool afresh = devices::overlayReleasedInput();
    previousMousePosition = mousePosition;
    sf::Vector2i pos;
    mousePosition = devices::mousePosition(window, mouseLocked ? &pos : nullptr);
    if (!mouseLocked) {
        if (afresh) previousMousePosition = mousePosition;
        return std::nullopt;
    }
    sf::Vector2u size = devices::windowSize(window);
    sf::Vector2i centre(static_cast<int>(size.x * 0.5 - 1.0 + pos.x), static_cast<int>(size.y * 0.5 - 1.0 + pos.y));
    const bool moved = devices::moveMouse(centre, mousePosition);
    previousMousePosition = centre;
    // Locked, the fresh start reads as the centre, where the cursor now is (position less movement
    // is the centre, as in every locked frame).
    if (afresh) mousePosition = centre;
    // A replay moves no real pointer: then only the window system knows where it is.
    return moved ? std::optional<sf::Vector2i>(centre - pos) : std::nullopt;
}

void setMouseLock(sf::Window& window, bool locked) {
    mouseLocked = locked;
    cursorHiddenByLock = locked;
    setCursorVisible(window, !locked);
}

void setCursorVisible(sf::Window& window, bool visible) {
    if (cursorShown == visible) return;
    cursorShown = visible;
    window.setMouseCursorVisible(visible);
}

void setMouseGrab(sf::Window& window, bool grabbed) { window.setMouseCursorGrabbed(grabbed); }

void toggleMouseLock(sf::Window& window) { setMouseLock(window, !mouseLocked); }

}  // namespace orv
