#pragma once
// Ends of the run asked for from outside the game: SIGINT (Ctrl+C) and SIGTERM (on Windows the
// console's Ctrl+C, Ctrl+Break and close, see platform/EndSignals.h), the window destroyed by
// another client (`xdotool windowclose`, a crashed window manager) and the connection to the X
// display lost (see platform/DisplayConnection.h). Each becomes a close request that the frame
// loop reads among the window's events, so the run ends the way closing the window ends it: the
// frame stops at its event phase, the loop ends, a recording is finished, and main returns.
//
// Nothing happens inside the signal or error handlers but noting what happened: the handlers can
// interrupt any code (a signal) or run inside Xlib (an X error), where little is safe to do.
#include <SFML/Window/WindowHandle.hpp>
#include <string>

namespace orv::EndRequests {

// Installs the signal handlers and the process-wide X error handlers. Once, before the window
// opens. A second SIGINT or SIGTERM ends the process at once (for a run stuck in a script).
void install();
// The window whose destruction ends the run, and the connection of the current GL context.
void watchWindow(sf::WindowHandle window);
// Another display connection of the engine's own (the keyboard poll's): its loss too ends the run.
void watchDisplay(void* display);

// True once for each end asked from outside, with the console line saying which; the frame loop
// treats it as the window's close request.
bool takeCloseRequest(std::string& line);
// Whether a connection to the X display was lost (calls that cannot fail quietly must not be made).
bool displayLost();
// The signal that ended the run (SIGINT, SIGTERM), or 0: the exit code is then 128 + it.
int endingSignal();
// The run has ended and its files are complete: an end asked for by closing the console may now
// end the process (see platform/EndSignals.h).
void runFinished();

}  // namespace orv::EndRequests
