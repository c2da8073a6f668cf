/*
 * Tells whether a UTF-8 path names a regular file that opens, puts the obstacle into words, and
 * reads a file's bytes. readRegularFile turns the platform reader's result into a reason, asking
 * unloadableReason only when the open failed.
 */
#include "core/AssetFile.h"

#include <filesystem>
#include <fstream>

#include "platform/RegularFile.h"
#include "platform/Utf8Path.h"

namespace orv {

bool isLoadableFile(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    const std::filesystem::path file = platform::pathFromUtf8(path);
    // Checked before opening, since opening a folder can succeed and a pipe can block; with error
    // passed, failure gives false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    return std::ifstream(file, std::ios::binary).is_open();
}

std::string unloadableReason(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return "the name is empty";
    std::error_code error;
    const fs::path file = platform::pathFromUtf8(path);
    fs::file_status status = fs::status(file, error);
    // Must precede the error test: a missing file can set error as well.
    if (status.type() == fs::file_type::not_found) return "there is no such file";
    if (error) return "it cannot be looked at (" + error.message() + ")";
    if (status.type() == fs::file_type::directory) return "it is a folder";
    if (status.type() != fs::file_type::regular) return "it is not a regular file";
    if (!std::ifstream(file, std::ios::binary).is_open()) return "it cannot be opened for reading";
    return std::string();
}

bool readRegularFile(const std::string& path, std::string& bytes, std::string& reason) {
    bytes.clear();
    if (path.empty()) {
        reason = "the name is empty";
        return false;
    }
    switch (platform::readRegularFile(path, bytes)) {
    case platform::FileRead::Read:
        return true;
    case platform::FileRead::Missing:
        reason = "there is no such file";
        break;
    case platform::FileRead::NotOpened:
        reason = unloadableReason(path);
        // The second look can succeed where the first open failed, leaving no reason.
        if (reason.empty()) reason = "it cannot be opened for reading";
        break;
    case platform::FileRead::Folder:
        reason = "it is a folder";
        break;
    case platform::FileRead::NotRegular:
        reason = "it is not a regular file";
        break;
    case platform::FileRead::ReadFailed:
        reason = "it cannot be read";
        break;
    }
    // A failed read may leave partial bytes; callers get false with an empty string.
    bytes.clear();
    return false;
}

}  // namespace orv
