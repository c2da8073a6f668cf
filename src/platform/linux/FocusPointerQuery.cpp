#include "platform/FocusPointerQuery.h"

#include <cstdlib>
#include <cstring>

#if __has_include(<xcb/xcb.h>)
#define ORV_XCB_QUERIES 1
#include <xcb/xcb.h>
#endif

namespace orv {

#ifdef ORV_XCB_QUERIES

namespace {

struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
};

// Opened on first use, for the rest of the process. A connection that fails is not reopened:
// a display that went away ends the run (the window's connection notices it), and until then
// the callers ask the way they do without this connection.
const Connection* connection() {
    static Connection opened = [] {
        Connection result;
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return result;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
        if (it.rem == 0) {
            xcb_disconnect(c);
            return result;
        }
        result.c = c;
        result.root = it.data->root;
        return result;
    }();
    return opened.c != nullptr && !xcb_connection_has_error(opened.c) ? &opened : nullptr;
}

// The reply of a request, or null; an error reply is dropped (the caller sees the null).
template <typename Reply, typename Cookie, typename Wait>
Reply* replyOf(xcb_connection_t* c, Cookie cookie, Wait wait) {
    xcb_generic_error_t* error = nullptr;
    Reply* reply = wait(c, cookie, &error);
    std::free(error);
    return reply;
}

}  // namespace

bool queryFocusAndPointer(sf::WindowHandle window, FocusAndPointer& answer) {
    const Connection* connected = connection();
    if (connected == nullptr || window == 0) return false;
    xcb_connection_t* c = connected->c;
    const auto id = static_cast<xcb_window_t>(window);
    // All requests leave in one write; the server answers them in order.
    const xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(c);
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c, id);
    const xcb_query_keymap_cookie_t keysCookie = xcb_query_keymap(c);
    auto* focus = replyOf<xcb_get_input_focus_reply_t>(c, focusCookie, xcb_get_input_focus_reply);
    auto* pointer = replyOf<xcb_query_pointer_reply_t>(c, pointerCookie, xcb_query_pointer_reply);
    auto* keys = replyOf<xcb_query_keymap_reply_t>(c, keysCookie, xcb_query_keymap_reply);
    const bool answered = focus != nullptr;
    if (answered) {
        answer.focused = focus->focus == id;
        // Like XQueryPointer, which reports failure for a pointer on another screen.
        answer.pointerRead = pointer != nullptr && pointer->same_screen != 0;
        if (answer.pointerRead) {
            answer.desktop = sf::Vector2i(pointer->root_x, pointer->root_y);
            answer.windowOrigin = sf::Vector2i(pointer->root_x - pointer->win_x, pointer->root_y - pointer->win_y);
        }
        // The button mask is the same whichever window the pointer was asked about.
        answer.inputRead = pointer != nullptr && keys != nullptr;
        if (answer.inputRead) {
            std::memcpy(answer.keys.data(), keys->keys, answer.keys.size());
            answer.buttons = pointer->mask;
        }
    }
    std::free(focus);
    std::free(pointer);
    std::free(keys);
    return answered;
}

bool queryKeysAndButtons(KeyBits& keyBits, unsigned& buttons) {
    const Connection* connected = connection();
    if (connected == nullptr) return false;
    xcb_connection_t* c = connected->c;
    const xcb_query_keymap_cookie_t keysCookie = xcb_query_keymap(c);
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c, connected->root);
    auto* keys = replyOf<xcb_query_keymap_reply_t>(c, keysCookie, xcb_query_keymap_reply);
    auto* pointer = replyOf<xcb_query_pointer_reply_t>(c, pointerCookie, xcb_query_pointer_reply);
    const bool answered = keys != nullptr && pointer != nullptr;
    if (answered) {
        std::memcpy(keyBits.data(), keys->keys, keyBits.size());
        buttons = pointer->mask;
    }
    std::free(keys);
    std::free(pointer);
    return answered;
}

#else

bool queryFocusAndPointer(sf::WindowHandle, FocusAndPointer&) { return false; }
bool queryKeysAndButtons(KeyBits&, unsigned&) { return false; }

#endif

}  // namespace orv
