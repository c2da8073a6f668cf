#include "Gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "input/DeviceInput.h"
#include "input/PadLayout.h"

namespace orv {

std::array<PadState, kPadSlots> gamepadStates{};

namespace {

// The known layout is the Xbox pad as Linux's xpad driver exposes it through the joystick
// interface SFML reads: xpad serves the Xbox 360 and Xbox One pads and the many pads of other
// makers that copy them (they announce themselves as X-Box pads), so it is the layout a player's
// pad most often has. Its buttons come in the order of their input codes: A (south), B (east),
// X (west), Y (north), left and right shoulder, back, start, guide, left and right stick click;
// the axes are the left stick (X, Y), the left trigger (Z), the right stick (U, V), the right
// trigger (R) and the d-pad as the hat (PovX, PovY; up and left negative). Pads that xpad gives
// the d-pad as buttons have 4 more buttons after the stick clicks: left, right, up, down.
// A pad counts as known when its name says X-Box (or it is Microsoft's) and it has the 11 buttons
// and the stick and trigger axes (hasKnownLayout); anything else is read by numbers.
enum Axis { X, Y, Z, R, U, V, PovX, PovY };
static_assert(Z == kLeftTriggerAxis && R == kRightTriggerAxis);

struct NamedButton {
    const char* name;
    int bit;
};
// Bits 32 and up are made from axes.
constexpr int kDpadUp = 32, kDpadDown = 33, kDpadLeft = 34, kDpadRight = 35, kLeftTrigger = 36, kRightTrigger = 37;
constexpr NamedButton kButtons[] = {
    {"south", 0},        {"east", 1},          {"west", 2},           {"north", 3},
    {"leftshoulder", 4}, {"rightshoulder", 5}, {"back", 6},           {"start", 7},
    {"guide", 8},        {"leftstick", 9},     {"rightstick", 10},    {"dpup", kDpadUp},
    {"dpdown", kDpadDown}, {"dpleft", kDpadLeft}, {"dpright", kDpadRight}, {"lefttrigger", kLeftTrigger},
    {"righttrigger", kRightTrigger}};

// Dead zones: a stick at rest rarely reads exactly 0. The stick's is about XInput's advice for the
// thumbsticks (a quarter of the travel) and measured on the stick's distance from the centre, so a
// diagonal is not cut into a cross; a trigger's is XInput's trigger threshold (30 of 255). Past the
// dead zone the value is rescaled, so it still starts from 0 and reaches 1.
constexpr float kStickDeadZone = 0.25f;
constexpr float kTriggerDeadZone = 0.12f;

float rescale(float magnitude, float deadZone) {
    if (magnitude <= deadZone) return 0.0f;
    return std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone));
}

float axisDeadZone(float v) { return std::copysign(rescale(std::fabs(v), kStickDeadZone), v); }

void stick(float x, float y, float& outX, float& outY) {
    const float length = std::sqrt(x * x + y * y);
    const float scale = length > 0.0f ? rescale(length, kStickDeadZone) / length : 0.0f;
    outX = std::clamp(x * scale, -1.0f, 1.0f);
    outY = std::clamp(y * scale, -1.0f, 1.0f);
}

// SFML gives a trigger from -100 (released) to 100 (pulled).
float trigger(float raw) { return rescale((raw + 100.0f) / 200.0f, kTriggerDeadZone); }

uint64_t buttonBits(const PadReading& reading, const PadState& pad) {
    uint64_t bits = reading.buttons;
    if (!pad.known) return bits;
    const auto& a = reading.axes;
    auto set = [&](int bit, bool on) {
        if (on) bits |= uint64_t{1} << bit;
    };
    const uint32_t mask = reading.identity.axisMask;
    if ((mask & (1u << PovX)) && (mask & (1u << PovY))) {
        set(kDpadLeft, a[PovX] < -50.0f);
        set(kDpadRight, a[PovX] > 50.0f);
        set(kDpadUp, a[PovY] < -50.0f);
        set(kDpadDown, a[PovY] > 50.0f);
    } else if (reading.identity.buttonCount >= 15) {
        set(kDpadLeft, reading.buttons & (1u << 11));
        set(kDpadRight, reading.buttons & (1u << 12));
        set(kDpadUp, reading.buttons & (1u << 13));
        set(kDpadDown, reading.buttons & (1u << 14));
    }
    set(kLeftTrigger, pad.leftTrigger > 0.5f);
    set(kRightTrigger, pad.rightTrigger > 0.5f);
    return bits;
}

}  // namespace

void sampleGamepads() {
    PadReadings readings;
    devices::gamepads(readings);
    for (int s = 0; s < kPadSlots; ++s) {
        PadState& pad = gamepadStates[static_cast<size_t>(s)];
        const PadReading& reading = readings[static_cast<size_t>(s)];
        if (reading.connected && (!pad.connected || pad.name != reading.identity.name)) {
            pad.known = hasKnownLayout(reading.identity);
            pad.name = reading.identity.name;
            char ids[16];
            std::snprintf(ids, sizeof ids, "%04x:%04x", reading.identity.vendor & 0xFFFF, reading.identity.product & 0xFFFF);
            std::cout << "Gamepad " << s << " connected: " << (pad.name.empty() ? "(no name)" : pad.name) << " (" << ids
                      << "), " << (pad.known ? "buttons and axes by name" : "unknown layout: buttons and axes by number")
                      << std::endl;
        } else if (!reading.connected && pad.connected) {
            std::cout << "Gamepad " << s << " lost: " << (pad.name.empty() ? "(no name)" : pad.name) << std::endl;
        }
        // A lost pad reads as released and centred: its held buttons go up in this sampling, by
        // their names too (the layout is kept until a pad connects in the slot again).
        pad.connected = reading.connected;
        if (!pad.connected) pad.name.clear();
        for (int a = 0; a < kPadAxes; ++a) {
            const bool has = (reading.identity.axisMask & (1u << a)) != 0;
            pad.axes[static_cast<size_t>(a)] =
                pad.connected && has ? axisDeadZone(reading.axes[static_cast<size_t>(a)] / 100.0f) : 0.0f;
        }
        if (pad.connected && pad.known) {
            const auto& r = reading.axes;
            stick(r[X] / 100.0f, r[Y] / 100.0f, pad.leftX, pad.leftY);
            stick(r[U] / 100.0f, r[V] / 100.0f, pad.rightX, pad.rightY);
            pad.leftTrigger = trigger(r[Z]);
            pad.rightTrigger = trigger(r[R]);
        } else {
            pad.leftX = pad.leftY = pad.rightX = pad.rightY = pad.leftTrigger = pad.rightTrigger = 0.0f;
        }
        const uint64_t now = pad.connected ? buttonBits(reading, pad) : 0;
        pad.wentDown = now & ~pad.held;
        pad.wentUp = pad.held & ~now;
        pad.held = now;
    }
}

int gamepadButtonBit(const PadState& pad, const char* name) {
    for (const NamedButton& b : kButtons)
        if (std::strcmp(b.name, name) == 0) return pad.known ? b.bit : -1;
    return -2;
}

bool gamepadNamedAxis(const PadState& pad, const char* name, float& value) {
    const struct {
        const char* name;
        float PadState::*field;
    } axes[] = {{"leftx", &PadState::leftX},           {"lefty", &PadState::leftY},
                {"rightx", &PadState::rightX},         {"righty", &PadState::rightY},
                {"lefttrigger", &PadState::leftTrigger}, {"righttrigger", &PadState::rightTrigger}};
    for (const auto& a : axes)
        if (std::strcmp(a.name, name) == 0) {
            value = pad.known ? pad.*(a.field) : 0.0f;
            return true;
        }
    return false;
}

const char* gamepadButtonNames() {
    return "south, east, west, north, leftshoulder, rightshoulder, back, start, guide, leftstick, rightstick, "
           "dpup, dpdown, dpleft, dpright, lefttrigger, righttrigger";
}

const char* gamepadAxisNames() { return "leftx, lefty, rightx, righty, lefttrigger, righttrigger"; }

}  // namespace orv
