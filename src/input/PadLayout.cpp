/*
 * Recognises the known controller layout from a pad's identity, and uses that answer to rest its
 * two triggers at -100 and every other axis at 0.
 */
#include "input/PadLayout.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orv {

namespace {

constexpr uint32_t kSticksAndTriggers = 0x3F;  // X, Y, Z, R, U, V

}  // namespace

bool hasKnownLayout(const PadIdentity& id) {
    std::string name = id.name;
    // tolower is undefined for negative values, so name bytes above 127 pass through unsigned char
    // first.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool xbox = id.vendor == 0x045e || name.find("x-box") != std::string::npos ||
                      name.find("xbox") != std::string::npos;
    return xbox && id.buttonCount >= 11 && (id.axisMask & kSticksAndTriggers) == kSticksAndTriggers;
}

float restingAxisValue(const PadIdentity& id, int axis) {
    if ((axis == kLeftTriggerAxis || axis == kRightTriggerAxis) && hasKnownLayout(id)) return -100.0f;
    return 0.0f;
}

}  // namespace orv
