#include "core/ShaderLog.h"

#include <regex>
#include <sstream>

namespace orv {

std::string locateShaderLog(const std::string& log, const std::vector<ShaderLine>& lines) {
    // source:line(column): text | ERROR: source:line: text | source(line) : text
    static const std::regex message(
        R"(^\s*(?:(?:ERROR|WARNING):\s*)?\d+(?::(\d+)(?:\((\d+)\))?|\((\d+)\))\s*:\s*(.*)$)");
    std::ostringstream located;
    std::istringstream in(log);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, message)) continue;
        const std::string number = match[1].matched ? match[1].str() : match[3].str();
        // A line number too long to be one of ours is not one of ours.
        if (number.size() > 9) continue;
        const long at = std::stol(number);
        if (at < 1 || at > static_cast<long>(lines.size())) continue;
        const ShaderLine& origin = lines[static_cast<std::size_t>(at - 1)];
        located << origin.file << ':' << origin.line << ':';
        if (match[2].matched) located << match[2].str() << ':';
        located << ' ' << match[4].str();
        if (!origin.includedFrom.empty()) located << " (included from " << origin.includedFrom << ')';
        located << '\n';
    }
    return located.str();
}

}  // namespace orv
