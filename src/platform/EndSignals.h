#pragma once
// The system's requests to end the run: on Linux the signals SIGINT (Ctrl+C) and SIGTERM; on
// Windows the console's Ctrl+C and Ctrl+Break (taken as SIGINT) and the console window's close,
// the user logging off and the system shutting down (taken as SIGTERM), so that the run ends the
// same way, with the same lines and exit codes, on both.
//
// The handlers only note what came: they interrupt any code (a signal), or run on a thread of
// their own (Windows' console handler).
namespace orv::platform {

// Installs the handlers. Once, before the window opens. A second request of the same kind ends
// the process at once (for a run stuck in a script).
void installEndSignals();

// The signal asked for (SIGINT or SIGTERM), or 0.
int receivedEndSignal();

// The run has finished its ending (the recording is complete). Windows ends the process as soon
// as its handler for the console's close returns, so that handler waits for this (a few seconds
// at most, within the time Windows gives it).
void endSignalsRunFinished();

}  // namespace orv::platform
