#include "platform/DisplayServer.h"

#include <cstdlib>
#include <cstring>

#include "DisplayCheck.h"

#if __has_include(<xcb/xcb.h>)
#define ORV_XCB_DISPLAY_CHECK 1
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif
#if __has_include(<X11/Xlib.h>)
#define ORV_X11_CREATION_WATCH 1
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace orv::platform {

namespace {

std::string quoted(const std::string& display) { return "\"" + display + "\""; }

std::string cannotOpen(const std::string& display, const std::string& why) {
    return "cannot open the display " + quoted(display) + ": " + why;
}

// A display of this machine by number only (":1", ":1.0"), whose server the user can start here.
bool isLocalNumber(const std::string& display) {
    if (display.size() < 2 || display[0] != ':') return false;
    size_t digits = display.find_first_not_of("0123456789", 1);
    if (digits == 1) return false;
    return digits == std::string::npos || display[digits] == '.';
}

// How to start an X server without a desktop, for the display the user named where that can be.
std::string startExample(const std::string& display) {
    if (isLocalNumber(display)) {
        std::string number = display.substr(0, display.find('.'));
        return "Xvfb " + number + " -screen 0 1280x720x24 &";
    }
    return "Xvfb :1 -screen 0 1280x720x24 & export DISPLAY=:1";
}

// The line for a window the X server refused to create (X error `errorText`) on a screen of
// `depth` bits per pixel.
[[maybe_unused]] std::string windowRefusedProblem(const std::string& display, const std::string& errorText,
                                                  int depth) {
    // The usual cause: OpenGL's visual has another depth than the screen (SFML asks for 32 bits
    // per pixel, which a 16-bit screen's windows cannot take).
    if (depth != 24 && depth != 32)
        return DisplayCheck::cannotCreateContext(display, "the X server refused the game's window (" + errorText +
                                                              ") on its " + std::to_string(depth) +
                                                              "-bit screen; give the screen 24 bits per pixel (for "
                                                              "example: " + startExample(display) + ")");
    return DisplayCheck::cannotCreateContext(display, "the X server refused the game's window (" + errorText +
                                                          "); check its OpenGL (GLX) set-up or use another display");
}

#ifdef ORV_XCB_DISPLAY_CHECK

// Whether an X server listens on this machine's socket for display `number`: a connection to it
// is taken (a socket file left behind by a server that is gone refuses it).
bool localServerListens(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    bool listens = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return listens;
}

// A server that is there but turned the connection down: almost always its authorization (the
// cookie the client sends is not the one the server was started with).
std::string refusedProblem(const std::string& display) {
    const char* file = std::getenv("XAUTHORITY");
    std::string where = file != nullptr && file[0] != '\0'
                            ? "XAUTHORITY names " + std::string(file) + ", which holds no cookie it accepts"
                            : std::string("XAUTHORITY is not set, so ~/.Xauthority was tried");
    return cannotOpen(display, "the X server there refused the connection (not authorized: " + where +
                                   "); set XAUTHORITY to the file holding the server's cookie (the file its -auth "
                                   "option names), or run orv as the user who started it");
}

// The check's connection, kept open until the window has its own: an X server whose last client
// leaves resets (Xvfb under xvfb-run does) and refuses connections meanwhile, SFML's among them.
xcb_connection_t* heldConnection = nullptr;

// Whether the server offers GLX, which every OpenGL window on X needs (a server started with
// "-extension GLX" does not).
bool offersGlx(xcb_connection_t* c) {
    const char* name = "GLX";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    bool present = reply != nullptr && reply->present != 0;
    std::free(reply);
    return present;
}

#endif

#ifdef ORV_X11_CREATION_WATCH

XErrorHandler handlerBefore = nullptr;

// Runs inside Xlib, which must not be called back from here: fail() writes the line and ends
// the process at once.
int onCreationError(Display* display, XErrorEvent* error) {
    if (error->request_code == X_CreateWindow) {
        char text[160] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        DisplayCheck::fail(
            windowRefusedProblem(displayName(), text, DefaultDepth(display, DefaultScreen(display))));
    }
    return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

#endif

}  // namespace

std::string displayName() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
}

std::string displayServerProblem() {
    std::string display = displayName();
    if (display.empty())
        return cannotOpen(display, "DISPLAY is not set; set it to a running X server (for example DISPLAY=:0), or "
                                   "start one first (for example: " + startExample(display) + ")");
#ifdef ORV_XCB_DISPLAY_CHECK
    char* host = nullptr;
    int number = 0, screen = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, &screen) == 0)
        return cannotOpen(display, "that is not a display name; set DISPLAY to one such as :0 or host:0");
    std::free(host);
    xcb_connection_t* c = xcb_connect(display.c_str(), &screen);
    std::string problem;
    switch (xcb_connection_has_error(c)) {
    case 0:
        if (!offersGlx(c))
            problem = DisplayCheck::cannotCreateContext(
                display, "the X server offers no OpenGL (it has no GLX extension); start it with GLX (Xvfb and "
                         "Xorg have it unless started with -extension GLX) or use another display");
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        problem = cannotOpen(display, "the X server there has no screen " + std::to_string(screen) +
                                          "; set DISPLAY to one of its screens (for example :" +
                                          std::to_string(number) + ".0)");
        break;
    default:
        // For a display of this machine its socket tells a server that refused us from no server.
        if (isLocalNumber(display) && localServerListens(number)) {
            problem = refusedProblem(display);
            break;
        }
        problem = cannotOpen(display, "no X server accepts the connection there; start one (for example: " +
                                          startExample(display) + ") or set DISPLAY to a running X server");
        break;
    }
    if (problem.empty() && heldConnection == nullptr) heldConnection = c;
    else xcb_disconnect(c);
    return problem;
#else
    return "";
#endif
}

void beginWindowCreationWatch() {
#ifdef ORV_X11_CREATION_WATCH
    handlerBefore = XSetErrorHandler(onCreationError);
#endif
}

void endWindowCreationWatch() {
#ifdef ORV_X11_CREATION_WATCH
    XSetErrorHandler(handlerBefore);
#endif
#ifdef ORV_XCB_DISPLAY_CHECK
    // The window is open: its connection keeps the server from resetting.
    if (heldConnection != nullptr) xcb_disconnect(heldConnection);
    heldConnection = nullptr;
#endif
}

}  // namespace orv::platform
