/*
 * Detects finished file changes by polling: each call compares the file's current stamp with the
 * one in use, and a differing stamp has to survive later calls for kSettle before it is accepted.
 */
#include "tools/FileStamps.h"

namespace orv {

bool FileStamps::changed(const std::string& path) {
    namespace fs = std::filesystem;
    Stamp now;
    std::error_code ec;
    now.time = fs::last_write_time(path, ec);
    if (!ec) now.size = fs::file_size(path, ec);
    // An error from either query counts as missing, so a file that vanishes between the two is not
    // half-stamped.
    now.exists = !ec;
    auto [it, first] = _entries.try_emplace(path);
    Entry& e = it->second;
    if (first) {
        e.seen = now;
        return false;
    }
    // Gone (between a delete and a rename, or removed): the version in use stays, look again later.
    if (!now.exists || now == e.seen) {
        e.waiting = false;
        return false;
    }
    auto clock = std::chrono::steady_clock::now();
    // Another write restarts the wait.
    if (!e.waiting || !(e.pending == now)) {
        e.waiting = true;
        e.pending = now;
        e.pendingSince = clock;
        return false;
    }
    if (clock - e.pendingSince < kSettle) return false;
    e.seen = now;
    e.waiting = false;
    return true;
}

void FileStamps::note(const std::string& path) {
    if (_entries.find(path) == _entries.end()) changed(path);
}

}  // namespace orv
