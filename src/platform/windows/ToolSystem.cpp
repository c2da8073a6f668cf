#include "platform/ToolSystem.h"

#include <windows.h>

#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace orv {

std::string bundlingUnavailable() {
    // The bundle is made with Debian's own packers (dpkg-deb, dpkg-shlibdeps, tar, zip), which do
    // not run on Windows; a bundle made on Linux carries the Windows zip too.
    return "bundling runs on Linux: it needs dpkg-deb, dpkg-shlibdeps, tar and zip; bundle the game with orv on "
           "Linux, which also writes the zip for Windows players";
}

std::string makePrivateTemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return "";
    std::random_device seed;
    std::mt19937_64 random(seed());
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += digits[random() % 36];
        // create_directory is false when the folder was there already: another one's, not ours.
        // The user's temporary folder is the user's own.
        if (fs::create_directory(base / name, ec)) return (base / name).string();
        if (ec) return "";
    }
    return "";
}

std::tm utcTime(std::time_t time) {
    std::tm utc{};
    gmtime_s(&utc, &time);
    return utc;
}

std::string runningProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return "";
        if (length < buffer.size()) {
            // A name the narrow code page cannot hold is as good as unknown to the narrow-path tools.
            try {
                return fs::path(std::wstring(buffer.data(), length)).string();
            } catch (const std::exception&) {
                return "";
            }
        }
        if (buffer.size() >= 32768) return "";
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace orv
