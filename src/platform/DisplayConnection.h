#pragma once
// The window and the display connections, lost from outside: on X the window destroyed by
// another client (`xdotool windowclose`, a crashed window manager) and the connection to the X
// display lost. Both are only noted here (the handlers run inside Xlib, where little is safe to
// do); EndRequests turns them into the window's close request.
//
// A lost connection: Xlib's I/O error handler may not return normally, or Xlib ends the process.
// Since libX11 1.7 each connection has an exit handler that runs after it; the one installed here
// returns, and Xlib then marks the connection dead, so that later calls on it return at once
// instead of ending the process. That leaves the frame loop to end the run normally. Jumping out
// of the handler (longjmp) instead would leave Xlib's, SFML's and the GL driver's state half
// changed, and skipping to exit() would lose the recording's last frames.
//
// On Windows a window is destroyed only by its own thread and the desktop does not go away under
// a program, so nothing of this happens there (the window's close comes as SFML's Closed event).
#include <SFML/Window/WindowHandle.hpp>

namespace orv::platform {

// The process-wide error handlers. Once, before the window opens.
void installDisplayErrorHandlers();
// The window whose destruction ends the run, and the connection of the current GL context.
void watchWindowLoss(sf::WindowHandle window);
// Another display connection of the engine's own (the keyboard poll's): its loss too ends the run.
void watchDisplayConnection(void* connection);

// Whether the watched window was destroyed from outside.
bool windowLost();
// Whether a connection to the display was lost.
bool displayConnectionLost();

}  // namespace orv::platform
