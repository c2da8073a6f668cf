#include "input/FocusPointerQuery.h"

#include <cstdlib>

#if defined(__linux__) && __has_include(<xcb/xcb.h>)
#define ORV_XCB_QUERIES 1
#include <xcb/xcb.h>
#endif

namespace orv {

#ifdef ORV_XCB_QUERIES

namespace {

// Opened on first use, for the rest of the process. A connection that fails is not reopened:
// a display that went away ends the run (the window's connection notices it), and until then
// the callers ask the way they do without this connection.
xcb_connection_t* connection() {
    static xcb_connection_t* c = [] {
        xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return static_cast<xcb_connection_t*>(nullptr);
        }
        return opened;
    }();
    return c != nullptr && !xcb_connection_has_error(c) ? c : nullptr;
}

}  // namespace

bool queryFocusAndPointer(std::uintptr_t window, FocusAndPointer& answer) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) return false;
    const auto id = static_cast<xcb_window_t>(window);
    // Both requests leave in one write; the server answers them in order.
    const xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(c);
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c, id);
    xcb_generic_error_t* focusError = nullptr;
    xcb_generic_error_t* pointerError = nullptr;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, focusCookie, &focusError);
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(c, pointerCookie, &pointerError);
    std::free(focusError);
    std::free(pointerError);
    const bool answered = focus != nullptr;
    if (answered) {
        answer.focused = focus->focus == id;
        // Like XQueryPointer, which reports failure for a pointer on another screen.
        answer.pointerRead = pointer != nullptr && pointer->same_screen != 0;
        if (answer.pointerRead) {
            answer.desktop = sf::Vector2i(pointer->root_x, pointer->root_y);
            answer.windowOrigin = sf::Vector2i(pointer->root_x - pointer->win_x, pointer->root_y - pointer->win_y);
        }
    }
    std::free(focus);
    std::free(pointer);
    return answered;
}

#else

bool queryFocusAndPointer(std::uintptr_t, FocusAndPointer&) { return false; }

#endif

}  // namespace orv
