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

}  // namespace orv
