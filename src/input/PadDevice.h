#pragma once
// The game controllers as the device layer reads them, and their form on a recording.
//
// A reading holds every joystick slot SFML offers (8), each with its identification, its buttons
// (up to 32) and its axes (X, Y, Z, R, U, V, PovX, PovY, -100..100 as SFML gives them).
//
// Live, the pads come from sf::Joystick. When the environment variable ORV_GAMEPAD_FEED names a
// file, they come from that file instead, read again at every sampling: a machine without a
// controller (a test run, a build server) can play a game's pad controls that way. One line per
// connected pad, fields separated by blanks, the name last:
//
//   SLOT VENDOR:PRODUCT BUTTONS AXES HELD POSITIONS NAME
//   0 045e:028e 11 X,Y,Z,R,U,V,PovX,PovY 0,7 X=50,Z=-100,R=-100 Microsoft X-Box 360 pad
//
// SLOT 0..7; VENDOR and PRODUCT in hexadecimal; BUTTONS the button count (0..32); AXES the axes
// the pad has; HELD the buttons down; POSITIONS axis=value pairs (an axis not given is at rest:
// 0, or -100 for a trigger of the known layout); "-" for an empty list. Lines starting with "#"
// and blank lines are skipped. A line that cannot be read is reported once (per change of the
// file) and skipped. Only a regular file is read; while it is missing or unreadable no pad is
// connected, said once when it goes and once when it comes back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

constexpr int kPadSlots = 8;     // sf::Joystick::Count
constexpr int kPadButtons = 32;  // sf::Joystick::ButtonCount
constexpr int kPadAxes = 8;      // sf::Joystick::AxisCount: X, Y, Z, R, U, V, PovX, PovY

struct PadIdentity {
    std::string name;
    uint32_t vendor = 0, product = 0;
    uint32_t buttonCount = 0;  // 0..32
    uint32_t axisMask = 0;     // bit a: the pad has axis a
    bool operator==(const PadIdentity&) const = default;
};

struct PadReading {
    bool connected = false;
    PadIdentity identity;                // meaningful while connected
    uint32_t buttons = 0;                // bit b: button b is down
    std::array<float, kPadAxes> axes{};  // -100..100
    bool operator==(const PadReading&) const = default;
};

using PadReadings = std::array<PadReading, kPadSlots>;

// Takes the feed file from ORV_GAMEPAD_FEED for the whole run, a relative name from the working
// directory of the moment: the engine calls it before it enters the game folder, so the name is
// taken from where orv was started, like --record's. Later calls change nothing.
void chooseGamepadFeed();
// The pads right now: from the feed file when there is one (chosen now if chooseGamepadFeed was not
// called), else from SFML.
PadReadings readLivePads();

// A recording's words for one reading of the pads:
//   word 0: bit s (0..7) set when slot s is connected; bit 8 + s set when slot s's identity
//           follows its state (it is written when the slot connects and whenever it changes);
//   then per connected slot, in slot order: the button bits, the 8 axes (IEEE float bits), and
//           when its identity follows: vendor, product, button count | axis mask << 8, the name's
//           length in bytes, and the name's bytes, 4 to a word (little-endian, zero-padded).
// `written` is what the recording knows of each slot so far (the identities last written).
void encodePads(const PadReadings& pads, PadReadings& written, std::vector<uint32_t>& out);
// Reads one reading from words[pos..]; `known` carries the identities read so far and receives
// the reading. False with a reason when the words are not a reading (pos is then unspecified).
bool decodePads(const std::vector<uint32_t>& words, size_t& pos, PadReadings& known, std::string& why);

}  // namespace orv
