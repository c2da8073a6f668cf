#pragma once
// Whether the window system may have sent the game's window an event that SFML has not read yet
// (see input/WindowEvents.h for why the frame loop asks).
namespace orv::platform {

// False only when it is sure nothing waits: on X the window's display connection, flushed and
// read without waiting, holds no event. True when it cannot tell.
bool windowEventsMayWait();

}  // namespace orv::platform
