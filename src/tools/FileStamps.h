#pragma once
// Which watched files changed (--watch), reported only once a change is complete: a file being
// written changes its size or time with every write, and a file renamed into place is missing for
// a moment, so a change counts once the file exists and its stamp has stayed the same for a short
// settling time. A loader that still fails on the file (it was read half-written after all) keeps
// the old resource, and the file's next stamp brings another try.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace orv {

class FileStamps {
public:
    // How long a new stamp must stay unchanged before the change counts.
    static constexpr std::chrono::milliseconds kSettle{150};

    // True once per complete change of the file since it was first asked about. The first question
    // only takes the file's stamp (a file missing then counts as changed when it appears).
    bool changed(const std::string& path);
    // Takes the stamp of a file not asked about yet (as a first question would); a known file is
    // left alone.
    void note(const std::string& path);

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp seen;     // the stamp of the version in use
        Stamp pending;  // a different stamp, waiting to settle
        std::chrono::steady_clock::time_point pendingSince{};
        bool waiting = false;
    };
    std::map<std::string, Entry> _entries;
};

}  // namespace orv
