/*
 * Keeps the option table and the introduction, and joins them under a usage line into the text
 * that --help prints.
 */
#include "Usage.h"

#include <string>

namespace autopilot {

namespace {

// The argument loop in main compares option names itself and does not read this table, so an
// option added or renamed here has to be changed there too.
constexpr orv::OptionInfo kOptions[] = {
    {"--help", "", "print this text and exit"},
    {"--route", "win|lose",
     "win (the default): watch the mannequins while walking to the exit; lose: turn\n"
     "the back to the mannequins and stand still until one catches the player"},
    {"--rounds", "N", "play the route N times, pressing R on the end screen between rounds"},
    {"--pause-once", "", "early in the first round press Esc, then click back into the window"},
    {"--no-screenshots", "",
     "take no screenshots (reading the window back slows the frame it meets: take\n"
     "frame-time figures without them)"},
};

}  // namespace

// The span refers to the static table, so it stays valid after the call.
std::span<const orv::OptionInfo> options() { return kOptions; }

const char* usageIntro() {
    return "Plays the game in <game folder> with the engine <orv binary> and no person at the keys: it\n"
           "steers through the X server from the game's console reports, and writes screenshots,\n"
           "console.log and autopilot.log to <output folder>. It exits with the engine's exit code.\n";
}

const char* usageText() {
    // Built on the first call and kept: the returned pointer leads into this string and would
    // dangle if it were an ordinary local.
    static const std::string text = "Usage: orv_autopilot [options] <orv binary> <game folder> <output folder>\n" +
                                    std::string(usageIntro()) + "\nOptions:\n" + orv::optionHelpLines(kOptions);
    return text.c_str();
}

}  // namespace autopilot
