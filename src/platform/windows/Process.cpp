#include "platform/Process.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace orv {

namespace {

// The extensions the command interpreter tries after a bare name (PATHEXT), in its order.
std::vector<std::string> programExtensions() {
    const char* value = std::getenv("PATHEXT");
    std::string list = value != nullptr && *value != '\0' ? value : ".COM;.EXE;.BAT;.CMD";
    std::vector<std::string> extensions;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) extensions.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return extensions;
}

// `candidate` itself when it names a file, else the first of it with an extension added.
std::string existingProgram(const fs::path& candidate, const std::vector<std::string>& extensions) {
    std::error_code ec;
    if (candidate.has_extension() && fs::is_regular_file(candidate, ec)) return candidate.string();
    for (const std::string& extension : extensions) {
        fs::path withExtension = candidate;
        withExtension += extension;
        if (fs::is_regular_file(withExtension, ec)) return withExtension.string();
    }
    return "";
}

}  // namespace

// The tools that run other programs (the bundle's packers) run on Linux only: on Windows
// `orv --bundle` says so before it would start any (see bundlingUnavailable), so no program is
// ever started here.
CommandResult runExternal(const std::vector<std::string>&, const std::string&) { return {}; }

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    return findOnPath(program, path != nullptr ? path : "");
}

std::string findOnPath(const std::string& program, const std::string& dirs) {
    // As the command interpreter looks: a name with a folder in it is not looked up; a bare name
    // is tried in the working directory first, then in each folder of the list (";" between
    // them), each with the extensions of PATHEXT unless it has one.
    const std::vector<std::string> extensions = programExtensions();
    if (program.find_first_of("/\\:") != std::string::npos) return existingProgram(program, extensions);
    if (std::string here = existingProgram(fs::path(".") / program, extensions); !here.empty()) return here;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(';', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // A folder may be given in quotes (one holding a ';').
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (!dir.empty())
            if (std::string found = existingProgram(fs::path(dir) / program, extensions); !found.empty()) return found;
        start = end + 1;
    }
    return "";
}

}  // namespace orv
