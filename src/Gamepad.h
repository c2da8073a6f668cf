#pragma once
// Sampled game controller state, next to the keys' (Input.h): sampled once per fixed step with
// the keys, only while the game has the focus, so that every flag keeps its value from one
// sampling to the next exactly like the keys' flags.
//
// Buttons are numbered as the pad reports them (0..31). On a pad of a known layout they also
// have names, some of them made from axes: the d-pad from the hat, the triggers as buttons when
// pulled more than half way. Axes are numbered 0..7 (X, Y, Z, R, U, V, PovX, PovY) and, on a
// known pad, named (sticks and triggers); every value is -1..1 after the dead zone, a trigger
// 0..1.
#include <array>
#include <cstdint>
#include <string>

#include "input/PadDevice.h"

namespace orv {

struct PadState {
    bool connected = false;
    bool known = false;  // the layout below applies: buttons and axes have names (kept after a loss)
    std::string name;
    // Bit b < 32: button b; bits 32 and up: the named buttons made from axes (see Gamepad.cpp).
    uint64_t held = 0, wentDown = 0, wentUp = 0;
    std::array<float, kPadAxes> axes{};  // by number, each with its own dead zone
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0, leftTrigger = 0, rightTrigger = 0;  // known pads
};

extern std::array<PadState, kPadSlots> gamepadStates;

// Reads the pads through the device layer and updates the state; prints a console line for every
// pad that connected or was lost since the last sampling.
void sampleGamepads();

// A button by name for the pad: its bit in `held`, or -1 when the name is a button of the layout
// the pad does not have (an unknown pad), -2 when no button has that name.
int gamepadButtonBit(const PadState& pad, const char* name);
// An axis by name: its value, or false when the name is no axis (`value` is then untouched).
// An unknown pad reads 0 for every name.
bool gamepadNamedAxis(const PadState& pad, const char* name, float& value);
// The names, for messages: "south, east, ...".
const char* gamepadButtonNames();
const char* gamepadAxisNames();

}  // namespace orv
