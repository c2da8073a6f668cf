/*
 * Turns what the platform layer has noted, an end signal or a lost window or display connection,
 * into close requests. The frame loop polls takeCloseRequest, which hands over at most one signal
 * and one loss per process, since nothing resets the two notes kept here.
 */
#include "EndRequests.h"

#include <csignal>

#include "platform/DisplayConnection.h"
#include "platform/EndSignals.h"

namespace orv::EndRequests {

namespace {

// The frame loop's own notes of what it has handed over (main thread only).
int handedOverSignal = 0;
// Shared by both losses: a connection lost after the window's destruction was reported gives no
// second request.
bool lossHandedOver = false;

}  // namespace

void install() {
    platform::installEndSignals();
    platform::installDisplayErrorHandlers();
}

void watchWindow(sf::WindowHandle window) { platform::watchWindowLoss(window); }

void watchDisplay(void* display) { platform::watchDisplayConnection(display); }

bool takeCloseRequest(std::string& line) {
    // With a loss pending too, the signal goes first and the next call reports the loss.
    if (int signal = platform::receivedEndSignal(); signal != 0 && handedOverSignal == 0) {
        handedOverSignal = signal;
        line = signal == SIGINT ? "Interrupted (SIGINT): ending the run" : "Terminated (SIGTERM): ending the run";
        return true;
    }
    const bool connectionLost = platform::displayConnectionLost();
    if ((platform::windowLost() || connectionLost) && !lossHandedOver) {
        lossHandedOver = true;
        line = connectionLost ? "The connection to the X display was lost: ending the run"
                              : "The window was destroyed from outside: ending the run";
        return true;
    }
    return false;
}

bool displayLost() { return platform::displayConnectionLost(); }

// Stays 0 for a signal that takeCloseRequest has not yet handed over.
int endingSignal() { return handedOverSignal != 0 ? platform::receivedEndSignal() : 0; }

void runFinished() { platform::endSignalsRunFinished(); }

}  // namespace orv::EndRequests
