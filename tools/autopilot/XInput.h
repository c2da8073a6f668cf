#pragma once
// Keys and pointer moves sent to the X server through the XTEST extension, from one connection
// that stays open: keys held down stay down until released here.
#include <string>

typedef struct _XDisplay Display;

namespace autopilot {

class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool ok() const { return _display != nullptr; }
    // Gives the window the keyboard focus (there is no window manager to ask).
    void focus(unsigned long window);
    // Presses or releases a key by its X key name ("w", "space", "Escape").
    void key(const std::string& name, bool down);
    // Moves the pointer by (dx, dy) pixels.
    void move(int dx, int dy);
    // Presses or releases a pointer button (1 is the left one).
    void button(unsigned number, bool down);

private:
    Display* _display = nullptr;
};

}  // namespace autopilot
