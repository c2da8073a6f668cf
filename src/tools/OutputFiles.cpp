#include "tools/OutputFiles.h"

#include <filesystem>
#include <fstream>

namespace orv {

bool canWriteOutputFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return false;
    // Opening a pipe would block until something reads it; the run's own opening later does the
    // same, which is what someone naming a pipe wants, so the check leaves it to that.
    if (fs::is_fifo(status)) return true;
    const bool existed = fs::exists(status);
    // Appending creates a missing file and keeps an existing one's bytes.
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) return false;
    probe.close();
    if (!existed) fs::remove(path, ec);
    return true;
}

}  // namespace orv
