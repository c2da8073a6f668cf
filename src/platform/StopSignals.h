#pragma once
// Ctrl+C and the system's other stop requests during a tool's work (`orv --bundle`): noted, so
// that the tool stops at its next step, removes what it made so far, and then ends as the request
// asked. The game's own run has EndRequests instead, which turns them into the window's close
// request.
namespace orv::StopRequest {

// Catches the stop requests from now on (Linux: SIGINT, SIGTERM and SIGHUP; Windows: Ctrl+C,
// Ctrl+Break and the console's close, noted as SIGINT, SIGINT and SIGTERM); the handlers only note them.
void catchSignals();
// The signal that asked the tool to stop, or 0.
int signal();
// Ends the process as `sig` would have ended it (on Linux a shell sees 128 + sig), after the tool
// has cleaned up.
[[noreturn]] void endBySignal(int sig);

}  // namespace orv::StopRequest
