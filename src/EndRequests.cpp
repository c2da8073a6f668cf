#include "EndRequests.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <set>
#include <utility>

#if defined(__linux__) && __has_include(<X11/Xlib.h>)
#define ORV_X11_ERRORS 1
#include <X11/Xlib.h>
#include <GL/glx.h>
#endif

namespace orv::EndRequests {

namespace {

// Written by the handlers, read by the frame loop (all on the main thread for X errors; the
// signal flag is the one kind of object a signal handler may write).
volatile std::sig_atomic_t receivedSignal = 0;
bool signalHandedOver = false;
bool windowLost = false;
bool connectionLost = false;
bool lossHandedOver = false;
unsigned long watchedWindow = 0;

void onSignal(int signal) { receivedSignal = signal; }

#ifdef ORV_X11_ERRORS

// Protocol errors. Xlib's default handler prints them and ends the process with exit code 1.
int onXError(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && watchedWindow != 0 &&
        error->resourceid == watchedWindow) {
        windowLost = true;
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
    connectionLost = true;
    return 0;
}

void onXIOErrorExit(Display*, void*) { connectionLost = true; }

void keepAliveOnLoss(Display* display) {
    if (display != nullptr) XSetIOErrorExitHandler(display, onXIOErrorExit, nullptr);
}

#endif

}  // namespace

void install() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks the run to end; the handler is then reset, so a second one ends a
    // run that cannot get to its end (a script in an endless loop) the default way.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#ifdef ORV_X11_ERRORS
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
#endif
}

void watchWindow(unsigned long window) {
    watchedWindow = window;
#ifdef ORV_X11_ERRORS
    // SFML opens one connection for its windows and their GL contexts; the current context's is it.
    keepAliveOnLoss(glXGetCurrentDisplay());
#endif
}

void watchDisplay([[maybe_unused]] void* display) {
#ifdef ORV_X11_ERRORS
    keepAliveOnLoss(static_cast<Display*>(display));
#endif
}

bool takeCloseRequest(std::string& line) {
    if (receivedSignal != 0 && !signalHandedOver) {
        signalHandedOver = true;
        line = receivedSignal == SIGINT ? "Interrupted (SIGINT): ending the run" : "Terminated (SIGTERM): ending the run";
        return true;
    }
    if ((windowLost || connectionLost) && !lossHandedOver) {
        lossHandedOver = true;
        line = connectionLost ? "The connection to the X display was lost: ending the run"
                              : "The window was destroyed from outside: ending the run";
        return true;
    }
    return false;
}

bool displayLost() { return connectionLost; }

int endingSignal() { return signalHandedOver ? static_cast<int>(receivedSignal) : 0; }

}  // namespace orv::EndRequests
