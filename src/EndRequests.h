#pragma once
// Ends of the run asked for from outside the game: SIGINT (Ctrl+C) and SIGTERM, the window
// destroyed by another client (`xdotool windowclose`, a crashed window manager) and the
// connection to the X display lost. Each becomes a close request that the frame loop reads among
// the window's events, so the run ends the way closing the window ends it: the frame stops at its
// event phase, the loop ends, a recording is finished, and main returns.
//
// Nothing happens inside the signal or error handlers but noting what happened: the handlers can
// interrupt any code (a signal) or run inside Xlib (an X error), where little is safe to do.
//
// A lost connection: Xlib's I/O error handler may not return normally, or Xlib ends the process.
// Since libX11 1.7 each connection has an exit handler that runs after it; the one installed here
// returns, and Xlib then marks the connection dead, so that later calls on it return at once
// instead of ending the process. That leaves the frame loop to end the run normally. Jumping out
// of the handler (longjmp) instead would leave Xlib's, SFML's and the GL driver's state half
// changed, and skipping to exit() would lose the recording's last frames.
#include <string>

namespace orv::EndRequests {

// Installs the signal handlers and the process-wide X error handlers. Once, before the window
// opens. A second SIGINT or SIGTERM ends the process at once (for a run stuck in a script).
void install();
// The window whose destruction ends the run, and the connection of the current GL context.
void watchWindow(unsigned long window);
// Another display connection of the engine's own (the keyboard poll's): its loss too ends the run.
void watchDisplay(void* display);

// True once for each end asked from outside, with the console line saying which; the frame loop
// treats it as the window's close request.
bool takeCloseRequest(std::string& line);
// Whether a connection to the X display was lost (calls that cannot fail quietly must not be made).
bool displayLost();
// The signal that ended the run (SIGINT, SIGTERM), or 0: the exit code is then 128 + it.
int endingSignal();

}  // namespace orv::EndRequests
