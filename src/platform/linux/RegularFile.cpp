/*
 * Reads a whole regular file into memory and reports which step failed otherwise.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv::platform {

FileRead readRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // turn it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::NotOpened;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? FileRead::Folder : FileRead::NotRegular;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(fd);
            // After a failed read, bytes still holds whatever arrived earlier; a read interrupted
            // by a signal is simply retried.
            return n == 0 ? FileRead::Read : FileRead::ReadFailed;
        }
    }
}

}  // namespace orv::platform
