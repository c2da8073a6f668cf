/*
 * Gives the tools a temporary folder, UTC time and the path of their executable.
 */
#include "platform/ToolSystem.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace orv {

std::string bundlingUnavailable() { return ""; }

std::string makePrivateTemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    // mkdtemp overwrites the six X's in place, so templ must be writable and ends up holding the
    // real name.
    std::string templ = (fs::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700.
    return mkdtemp(templ.data()) != nullptr ? templ : "";
}

std::tm utcTime(std::time_t time) {
    std::tm utc{};
    // gmtime_r fills the caller's struct rather than gmtime's shared one.
    gmtime_r(&time, &utc);
    return utc;
}

std::string runningProgramPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : self.string();
}

}  // namespace orv
