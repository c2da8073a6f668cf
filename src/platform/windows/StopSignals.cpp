#include "platform/StopSignals.h"

#include <windows.h>

#include <csignal>

namespace orv::StopRequest {

namespace {

volatile LONG noted = 0;

// Runs on a thread of its own that the system starts. Ctrl+C and Ctrl+Break are noted as SIGINT,
// the console's close, the user's logoff and the system's shutdown as SIGTERM; all are then
// handled here (TRUE), so the tool ends by itself after cleaning up.
BOOL WINAPI note(DWORD event) {
    const LONG sig = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    InterlockedExchange(&noted, sig);
    return TRUE;
}

}  // namespace

void catchSignals() {
    InterlockedExchange(&noted, 0);
    SetConsoleCtrlHandler(note, TRUE);
}

int signal() { return static_cast<int>(InterlockedCompareExchange(&noted, 0, 0)); }

void endBySignal(int sig) {
    // What a console program that Ctrl+C ended returns on Windows (STATUS_CONTROL_C_EXIT), so the
    // command interpreter sees the same as for any other program stopped that way.
    ExitProcess(sig == SIGINT ? 0xC000013Au : static_cast<UINT>(128 + sig));
}

}  // namespace orv::StopRequest
