#include "core/AssetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool readRegularFile(const std::string& path, std::string& bytes, std::string& reason) {
    bytes.clear();
    if (path.empty()) {
        reason = "the name is empty";
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = errno == ENOENT ? "there is no such file" : unloadableReason(path);
        if (reason.empty()) reason = "it cannot be opened for reading";
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            if (n < 0) reason = "it cannot be read";
            ::close(fd);
            return n == 0;
        }
    }
}

}  // namespace orv
