#pragma once
// orv_autopilot's command line as --help prints it; the manual page orv_autopilot(1) is written
// from the same table.
#include <span>

#include "tools/OptionTable.h"

namespace autopilot {

// "Usage: orv_autopilot [options] <orv binary> <game folder> <output folder>", what it does, the options.
const char* usageText();
// What it does, as --help says it under the usage line.
const char* usageIntro();
std::span<const orv::OptionInfo> options();

}  // namespace autopilot
