// Writes the manual pages orv(1) and orv_autopilot(1) from the option tables their --help prints,
// so `man orv` lists the options `orv --help` does.
//
// Usage: orv_manpages <output folder> <date YYYY-MM-DD> <documentation folder>
// The date is the newest changelog entry's (the same page for the same release, whenever built);
// the documentation folder is where the docs are installed under the prefix ("share/doc/orv"), for
// the pages' SEE ALSO: the prefix itself differs between `cmake --install` and the package.
#include <fstream>
#include <iostream>
#include <span>
#include <string>

#include "Usage.h"
#include "Version.h"
#include "tools/CommandLine.h"
#include "tools/OptionTable.h"

namespace {

// Text as roff reads it: a backslash written as \e, dashes of options (a leading "-" or "--") as
// \- so that they are minus signs a reader can copy, a line break as a space (the reader's terminal
// wraps), and a line that would start with "." or "'" (a request) guarded with \&. In an option's
// name every dash is a minus sign ("\-\-editor\-files").
std::string roff(const std::string& text, bool allDashes = false) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i > 0 ? text[i - 1] : ' ';
        const char after = i + 1 < text.size() ? text[i + 1] : ' ';
        if (c == '\\') out += "\\e";
        else if (c == '-' && (allDashes || before == ' ' || before == '-' || before == '(' || after == '-')) out += "\\-";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

struct Page {
    const char* name;
    const char* summary;   // the NAME line's text after "name \-"
    const char* synopsis;  // roff, after the bold name
    std::string description;
    std::span<const orv::OptionInfo> options;
    const char* exitStatus;  // roff
    const char* seeAlso;     // roff
};

void writeOptions(std::ostream& out, std::span<const orv::OptionInfo> options) {
    out << ".SH OPTIONS\n";
    for (const orv::OptionInfo& option : options) {
        out << ".TP\n\\fB" << roff(option.name, true) << "\\fR";
        if (*option.argument) out << " \\fI" << roff(option.argument) << "\\fR";
        out << "\n" << roff(option.help) << "\n";
    }
}

bool writePage(const std::string& folder, const Page& page, const std::string& date, const std::string& docs) {
    const std::string path = folder + "/" + page.name + ".1";
    std::ofstream out(path, std::ios::binary);
    out << ".\\\" Written by the build from the option table of " << page.name << " --help; edit that.\n"
        << ".TH " << roff(page.name) << " 1 \"" << date << "\" \"orv " << orv::engineVersion() << "\" \"orv\"\n"
        << ".SH NAME\n" << roff(page.name) << " \\- " << roff(page.summary) << "\n"
        << ".SH SYNOPSIS\n.B " << roff(page.name) << "\n" << page.synopsis << "\n"
        << ".SH DESCRIPTION\n" << roff(page.description) << "\n";
    writeOptions(out, page.options);
    out << ".SH EXIT STATUS\n" << page.exitStatus << "\n"
        << ".SH SEE ALSO\n" << page.seeAlso << "\n.PP\nThe documentation:\n.I " << roff(docs + "/docs/tools.md")
        << "\nand the other pages beside it, under the installation prefix (\\fI/usr\\fR for the Debian package).\n";
    out.close();
    if (!out) std::cerr << "orv_manpages: cannot write " << path << std::endl;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: orv_manpages <output folder> <date YYYY-MM-DD> <documentation folder>" << std::endl;
        return 2;
    }
    const std::string folder = argv[1], date = argv[2], docs = argv[3];
    const Page orvPage{
        "orv",
        "small real-time 3D game engine with Lua scripts",
        "[\\fIoptions\\fR] [\\fIGAME_FOLDER\\fR]",
        std::string(orv::usageIntro()) +
            "Its scripts make the scene, its component scripts give the objects their behaviour; orv draws it with "
            "OpenGL, moves its bodies with Bullet and plays its sounds with OpenAL. It needs an X display with "
            "OpenGL 3.1 or newer.",
        orv::commandLineOptions(),
        "0 when the game ends normally or an option that prints and exits succeeds; 2 for a mistake on the command "
        "line, a folder that is not a game folder or a display that cannot be used, with a line on standard error "
        "that says why; otherwise the code the game ends with.",
        ".BR orv_autopilot (1)",
    };
    const Page autopilotPage{
        "orv_autopilot",
        "plays the orv game without a person, under Xvfb",
        "[\\fIoptions\\fR] \\fI<orv binary>\\fR \\fI<game folder>\\fR \\fI<output folder>\\fR",
        autopilot::usageIntro(),
        autopilot::options(),
        "The engine's exit code; 2 for a mistake on the command line or no X display; 124 when the engine had to be "
        "stopped.",
        ".BR orv (1)",
    };
    return writePage(folder, orvPage, date, docs) && writePage(folder, autopilotPage, date, docs) ? 0 : 1;
}
