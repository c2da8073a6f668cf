#include "tools/OptionTable.h"

namespace orv {

namespace {

constexpr std::size_t kHelpColumn = 19;  // where the help text starts, after "  " and the option

}  // namespace

std::string optionHelpLines(std::span<const OptionInfo> options) {
    const std::string indent(kHelpColumn, ' ');
    std::string out;
    for (const OptionInfo& option : options) {
        std::string left = "  " + std::string(option.name);
        if (*option.argument) left += " " + std::string(option.argument);
        // At least two spaces between the option and its help, or the help on a line of its own.
        if (left.size() + 2 <= kHelpColumn) out += left + std::string(kHelpColumn - left.size(), ' ');
        else out += left + "\n" + indent;
        for (const char* c = option.help; *c; ++c) {
            out += *c;
            if (*c == '\n') out += indent;
        }
        out += "\n";
    }
    return out;
}

}  // namespace orv
