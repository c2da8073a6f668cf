#include "platform/EndSignals.h"

#include <csignal>

namespace orv::platform {

namespace {

// The one kind of object a signal handler may write.
volatile std::sig_atomic_t receivedSignal = 0;

void onSignal(int signal) { receivedSignal = signal; }

}  // namespace

void installEndSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks the run to end; the handler is then reset, so a second one ends a
    // run that cannot get to its end (a script in an endless loop) the default way.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int receivedEndSignal() { return static_cast<int>(receivedSignal); }

// A signal handler returns at once; the process ends when main returns.
void endSignalsRunFinished() {}

}  // namespace orv::platform
