#pragma once
// Ctrl+C and SIGTERM during a tool's work (`orv --bundle`): noted, so that the tool stops at its
// next step, removes what it made so far, and then ends as the signal asked. The game's own run
// has EndRequests instead, which turns them into the window's close request.
namespace orv::StopRequest {

// Catches SIGINT, SIGTERM and SIGHUP from now on; the handlers only note the signal.
void catchSignals();
// The signal that asked the tool to stop, or 0.
int signal();
// Ends the process as `sig` would have ended it (so a shell sees 128 + sig), after the tool
// has cleaned up.
[[noreturn]] void endBySignal(int sig);

}  // namespace orv::StopRequest
