#pragma once
// Where the lines of a shader's source were written, and the driver's log told in those terms.
// A shader's `#include` lines are expanded before the driver sees the source, so the line
// numbers of its log count the included lines too: "0:114" in a file of 12 lines.
#include <string>
#include <vector>

namespace orv {

// One line of the source handed to the driver: the file it was read from and its line there
// (from 1), and for a line of an included file the include line that brought it ("FILE:LINE"
// of the including file), empty for the top file's own lines.
struct ShaderLine {
    std::string file;
    int line = 0;
    std::string includedFrom;
};

// The messages of a driver log that name a line of the source, each told as
// "FILE:LINE:COLUMN: message" (COLUMN when the driver gives one), followed by
// " (included from FILE:LINE)" for a line of an included file; one message a line. `lines[i]`
// is the origin of line i + 1 of the source. Log lines naming no line, or a line the source does
// not have, are left out; the result is empty when none is left.
// The log forms read: Mesa's "0:114(5): error: ...", "ERROR: 0:114: ..." and "0(114) : error ...".
std::string locateShaderLog(const std::string& log, const std::vector<ShaderLine>& lines);

}  // namespace orv
