#pragma once
// A program's options as one table, from which its --help text and its manual page are both
// written, so the two (and docs/tools.md, which the docs test compares) list the same options.
#include <span>
#include <string>

namespace orv {

struct OptionInfo {
    const char* name;      // "--record"
    const char* argument;  // "FILE", or "" for a flag
    // What it does, as --help shows it: "\n" where the help text wraps (the manual page joins
    // the lines; its reader wraps them to the terminal).
    const char* help;
};

// The options as --help lists them: two spaces, the name and argument, the help from column 20
// (on the next line when the name and argument are too long), wrapped lines indented alike.
std::string optionHelpLines(std::span<const OptionInfo> options);

}  // namespace orv
