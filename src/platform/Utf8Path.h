#pragma once
// Paths between the engine's strings and std::filesystem. The engine keeps every text, file
// names included, as UTF-8. A std::filesystem::path made from a plain std::string takes it in the
// system's narrow encoding: UTF-8 on Linux, but the ANSI code page on Windows, where a name with
// any character outside it would name another file or none. Through char8_t both systems take it
// as UTF-8 (on Linux the bytes stay as they are).
#include <filesystem>
#include <string>

namespace orv::platform {

inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// With '/' between the names on every system (Windows' paths use '\\' natively).
inline std::string genericUtf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace orv::platform
