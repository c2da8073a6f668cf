#include "platform/DisplayConnection.h"

#include <iostream>
#include <set>
#include <utility>

#if __has_include(<X11/Xlib.h>)
#define ORV_X11_ERRORS 1
#include <X11/Xlib.h>
#include <GL/glx.h>
#endif

namespace orv::platform {

namespace {

// Written by the handlers, read by the frame loop (all on the main thread).
bool lostWindow = false;
bool lostConnection = false;
sf::WindowHandle watchedWindow = 0;

#ifdef ORV_X11_ERRORS

// Protocol errors. Xlib's default handler prints them and ends the process with exit code 1.
int onXError(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && watchedWindow != 0 &&
        error->resourceid == watchedWindow) {
        lostWindow = true;
        return 0;
    }
    // Anything else is said once per kind of error and request, and the run goes on.
    static std::set<std::pair<int, int>> reported;
    if (reported.insert({error->error_code, error->request_code}).second) {
        char text[160] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::cout << "X error ignored: " << text << " (request " << static_cast<int>(error->request_code) << "."
                  << static_cast<int>(error->minor_code) << ")" << std::endl;
    }
    return 0;
}

// A lost connection. This handler only notes it; the exit handler below keeps the process.
int onXIOError(Display*) {
    lostConnection = true;
    return 0;
}

void onXIOErrorExit(Display*, void*) { lostConnection = true; }

void keepAliveOnLoss(Display* display) {
    if (display != nullptr) XSetIOErrorExitHandler(display, onXIOErrorExit, nullptr);
}

#endif

}  // namespace

void installDisplayErrorHandlers() {
#ifdef ORV_X11_ERRORS
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
#endif
}

void watchWindowLoss(sf::WindowHandle window) {
    watchedWindow = window;
#ifdef ORV_X11_ERRORS
    // SFML opens one connection for its windows and their GL contexts; the current context's is it.
    keepAliveOnLoss(glXGetCurrentDisplay());
#endif
}

void watchDisplayConnection([[maybe_unused]] void* connection) {
#ifdef ORV_X11_ERRORS
    keepAliveOnLoss(static_cast<Display*>(connection));
#endif
}

bool windowLost() { return lostWindow; }

bool displayConnectionLost() { return lostConnection; }

}  // namespace orv::platform
