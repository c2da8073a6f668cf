/*
 * Writes the generator's output files and keeps the process-wide record of them. Function-local
 * statics hold the list of finished files and the listing switch, so both exist from their first
 * use, whichever caller comes first.
 */
#include "Common.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace assetgen {

std::vector<Written>& writtenFiles() {
    static std::vector<Written> files;
    return files;
}

bool& listing() {
    static bool on = false;
    return on;
}

void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::path target(path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create folder " + target.parent_path().string() + ": " + ec.message());
    // The process id keeps two generators running at once (two build folders) apart.
    fs::path temp = target;
    temp += ".tmp" + std::to_string(::getpid());
    {
        // This scope closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temp.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot replace " + path);
    }
    // Reached only after the rename succeeded, so a file that failed is never recorded.
    writtenFiles().push_back({path, bytes.size()});
}

}  // namespace assetgen
