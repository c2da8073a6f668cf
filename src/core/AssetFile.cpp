#include "core/AssetFile.h"

#include <filesystem>
#include <fstream>

namespace orv {

bool isLoadableFile(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

std::string unloadableReason(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return "the name is empty";
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return "there is no such file";
    if (error) return "it cannot be looked at (" + error.message() + ")";
    if (status.type() == fs::file_type::directory) return "it is a folder";
    if (status.type() != fs::file_type::regular) return "it is not a regular file";
    if (!std::ifstream(path, std::ios::binary).is_open()) return "it cannot be opened for reading";
    return std::string();
}

}  // namespace orv
