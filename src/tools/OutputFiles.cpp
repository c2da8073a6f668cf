#include "tools/OutputFiles.h"

#include <filesystem>
#include <fstream>

#include "platform/Utf8Path.h"

namespace orv {

bool canWriteOutputFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The name is UTF-8, which Windows takes only through a wide path.
    const fs::path file = platform::pathFromUtf8(path);
    const fs::file_status status = fs::status(file, ec);
    if (fs::is_directory(status)) return false;
    // Opening a pipe would block until something reads it; the run's own opening later does the
    // same, which is what someone naming a pipe wants, so the check leaves it to that.
    if (fs::is_fifo(status)) return true;
    const bool existed = fs::exists(status);
    // Appending creates a missing file and keeps an existing one's bytes.
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) return false;
    probe.close();
    if (!existed) fs::remove(file, ec);
    return true;
}

}  // namespace orv
