/*
 * Answers keyboard, mouse button and window position queries by asking the X server directly. The
 * queries share one lazily opened Xlib connection and a table of key codes filled when it opens;
 * one of them can also take its raw state from the caller or from the separate xcb query, and uses
 * the table only to decode it. Raw key bitmaps and pointer masks pass through two small
 * converters, so both sources give the same result. Without a connection every query reports no
 * answer, as the versions built without Xlib do.
 */
#include "platform/NativeKeyboard.h"

#include "EndRequests.h"

#if __has_include(<X11/Xlib.h>)
#define ORV_X11_KEYBOARD 1
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace orv::platform {

#ifdef ORV_X11_KEYBOARD

namespace {

// X key symbols in SFML key-code order.
constexpr KeySym kKeySyms[101] = {
    XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j, XK_k, XK_l, XK_m, XK_n, XK_o, XK_p, XK_q, XK_r,
    XK_s, XK_t, XK_u, XK_v, XK_w, XK_x, XK_y, XK_z,
    XK_0, XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9,
    XK_Escape, XK_Control_L, XK_Shift_L, XK_Alt_L, XK_Super_L, XK_Control_R, XK_Shift_R, XK_Alt_R, XK_Super_R,
    XK_Menu, XK_bracketleft, XK_bracketright, XK_semicolon, XK_comma, XK_period, XK_apostrophe, XK_slash,
    XK_backslash, XK_grave, XK_equal, XK_minus, XK_space, XK_Return, XK_BackSpace, XK_Tab, XK_Prior, XK_Next,
    XK_End, XK_Home, XK_Insert, XK_Delete, XK_KP_Add, XK_KP_Subtract, XK_KP_Multiply, XK_KP_Divide,
    XK_Left, XK_Right, XK_Up, XK_Down,
    XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4, XK_KP_5, XK_KP_6, XK_KP_7, XK_KP_8, XK_KP_9,
    XK_F1, XK_F2, XK_F3, XK_F4, XK_F5, XK_F6, XK_F7, XK_F8, XK_F9, XK_F10, XK_F11, XK_F12, XK_F13, XK_F14, XK_F15,
    XK_Pause,
};

// One display connection for the process, opened on first use; the key codes are looked up once.
struct X11Keyboard {
    // Opened before the constructor body runs and never closed. A failed open stays null for the
    // whole process, since the object is built only once.
    Display* display = XOpenDisplay(nullptr);
    std::array<KeyCode, 101> codes{};
    X11Keyboard() {
        if (display == nullptr) return;
        // Losing this connection ends the run like losing the window's (not the process at once).
        EndRequests::watchDisplay(display);
        // A symbol the current layout lacks gets code 0. A layout changed later is not picked up,
        // because the table is not refilled.
        for (int k = 0; k < 101; ++k) codes[k] = XKeysymToKeycode(display, kKeySyms[k]);
    }
};

X11Keyboard& x11() {
    static X11Keyboard keyboard;
    return keyboard;
}

// Turns the server's 32-byte bitmap, one bit per key code, into states in SFML key order.
KeyStates keysOf(const X11Keyboard& keyboard, const char* keymap) {
    KeyStates down{};
    for (int k = 0; k < 101; ++k) {
        KeyCode code = keyboard.codes[k];
        // Key code 38, for example, is bit 6 of byte 4. Code 0 marks a key without a code, which
        // always counts as up.
        down[k] = code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0;
    }
    return down;
}

// Left, then right: X numbers the middle button 2 and the right one 3.
ButtonStates buttonsOf(unsigned mask) { return {(mask & Button1Mask) != 0, (mask & Button3Mask) != 0}; }

}  // namespace

std::optional<KeyStates> readKeys() {
    X11Keyboard& keyboard = x11();
    if (keyboard.display == nullptr) return std::nullopt;
    char keymap[32] = {};
    XQueryKeymap(keyboard.display, keymap);
    return keysOf(keyboard, keymap);
}

std::optional<std::pair<KeyStates, ButtonStates>> readKeysAndButtons(
    const std::optional<std::pair<KeyBits, unsigned>>& offered) {
    // The key codes come from the keyboard poll's own connection: without it, SFML's poll.
    X11Keyboard& keyboard = x11();
    if (keyboard.display == nullptr) return std::nullopt;
    // State the caller already holds saves a round trip; the xcb query runs only when none was
    // offered.
    std::optional<std::pair<KeyBits, unsigned>> answer = offered;
    if (!answer) {
        KeyBits keys{};
        unsigned mask = 0;
        if (queryKeysAndButtons(keys, mask)) answer.emplace(keys, mask);
    }
    if (!answer) return std::nullopt;
    return std::make_pair(keysOf(keyboard, reinterpret_cast<const char*>(answer->first.data())),
                          buttonsOf(answer->second));
}

std::optional<ButtonStates> readMouseButtons() {
    X11Keyboard& keyboard = x11();
    if (keyboard.display == nullptr) return std::nullopt;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // The buttons as the pointer query on the root window reports them (what SFML reads too).
    XQueryPointer(keyboard.display, DefaultRootWindow(keyboard.display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return buttonsOf(mask);
}

std::optional<sf::Vector2i> queryWindowPlace(sf::WindowHandle window) {
    X11Keyboard& keyboard = x11();
    if (keyboard.display == nullptr || window == 0) return std::nullopt;
    // Up to the ancestor whose parent is the root (a window manager's frame, or the window).
    Window ancestor = window;
    // Each pass costs a round trip, so the climb is bounded. For a window inside a frame, the
    // first pass moves to the frame and the second finds the root as its parent and stops.
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A failed query gives (0, 0), unlike the empty result for a missing connection.
        if (!XQueryTree(keyboard.display, ancestor, &root, &parent, &children, &count)) return sf::Vector2i();
        // Xlib allocates the child list even though only the parent is wanted.
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) break;
        ancestor = parent;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(keyboard.display, ancestor, &attributes)) return sf::Vector2i();
    // Relative to the parent, here the root, hence desktop coordinates.
    return sf::Vector2i(attributes.x, attributes.y);
}

bool queryPointer(sf::WindowHandle window, sf::Vector2i& desktop, sf::Vector2i& windowOrigin) {
    X11Keyboard& keyboard = x11();
    if (keyboard.display == nullptr || window == 0) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // Also fails when the pointer is on another screen; both outputs then keep their old values.
    if (!XQueryPointer(keyboard.display, static_cast<Window>(window), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    desktop = sf::Vector2i(rootX, rootY);
    // A pointer at (500, 400) on the desktop and (100, 50) in the window puts the window's own
    // corner, not its frame's, at (400, 350).
    windowOrigin = sf::Vector2i(rootX - x, rootY - y);
    return true;
}

#else

std::optional<KeyStates> readKeys() { return std::nullopt; }
std::optional<std::pair<KeyStates, ButtonStates>> readKeysAndButtons(
    const std::optional<std::pair<KeyBits, unsigned>>&) {
    return std::nullopt;
}
std::optional<ButtonStates> readMouseButtons() { return std::nullopt; }
std::optional<sf::Vector2i> queryWindowPlace(sf::WindowHandle) { return std::nullopt; }
bool queryPointer(sf::WindowHandle, sf::Vector2i&, sf::Vector2i&) { return false; }

#endif

}  // namespace orv::platform
