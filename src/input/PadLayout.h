#pragma once
// The one controller layout the engine knows by name (see Gamepad.cpp for its buttons and axes):
// which pads have it, and where its axes rest.
#include "input/PadDevice.h"

namespace orv {

// The axes of the known layout that are triggers (SFML: -100 released, 100 pulled).
constexpr int kLeftTriggerAxis = 2;   // Z
constexpr int kRightTriggerAxis = 3;  // R

// Whether the pad has the known layout: its name says X-Box (or it is Microsoft's), and it has
// the 11 buttons and the stick and trigger axes.
bool hasKnownLayout(const PadIdentity& id);

// The value an axis reads when nothing moves it, as SFML gives it: 0 for a stick or the hat,
// -100 for a trigger of the known layout (released).
float restingAxisValue(const PadIdentity& id, int axis);

}  // namespace orv
