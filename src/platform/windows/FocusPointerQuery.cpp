#include "platform/FocusPointerQuery.h"

namespace orv {

// SFML reads the focus (GetForegroundWindow), the pointer (GetCursorPos) and the keys
// (GetAsyncKeyState) from the system's own state, without a server to wait for: nothing is
// gained by asking here, and the callers' SFML path answers.
bool queryFocusAndPointer(sf::WindowHandle, FocusAndPointer&) { return false; }
bool queryKeysAndButtons(KeyBits&, unsigned&) { return false; }

}  // namespace orv
