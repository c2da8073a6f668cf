#include "platform/EndSignals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace orv::platform {

namespace {

// Written by the console's handler (a thread Windows starts for each event), read by the frame loop.
std::atomic<int> receivedSignal{0};
// Set once the run has finished its ending; the handler of the console's close waits for it.
HANDLE runFinished = nullptr;

// Windows gives a program about 5 seconds after the console's close before it ends it anyway;
// waiting a little less lets the handler return first, which ends the process the orderly way.
constexpr DWORD kCloseWaitMilliseconds = 4500;

BOOL WINAPI onConsoleEvent(DWORD event) {
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        signal = SIGINT;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        signal = SIGTERM;
        break;
    default:
        return FALSE;
    }
    int none = 0;
    const bool first = receivedSignal.compare_exchange_strong(none, signal);
    if (signal == SIGINT) {
        // As on Linux, a second interrupt ends a run that cannot get to its end (a script in an
        // endless loop) the default way: Windows' own handler ends the process.
        return first ? TRUE : FALSE;
    }
    // The console is closing (or the session ending): Windows ends the process as soon as this
    // returns, so it returns once the frame loop has ended the run and finished the recording.
    if (runFinished != nullptr) WaitForSingleObject(runFinished, kCloseWaitMilliseconds);
    return TRUE;
}

}  // namespace

void installEndSignals() {
    runFinished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

int receivedEndSignal() { return receivedSignal.load(); }

void endSignalsRunFinished() {
    if (runFinished != nullptr) SetEvent(runFinished);
}

}  // namespace orv::platform
