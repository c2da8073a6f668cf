#include "tools/BundleFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "input/InputTape.h"
#include "tools/Profiler.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

bool isEditorOrHiddenName(const std::string& name) { return name.empty() || name[0] == '.' || name.back() == '~'; }

// The first `size` bytes of a file ("" when unreadable).
std::string firstBytes(const fs::path& path, size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

struct Walk {
    fs::path excluded;                 // canonical, empty when none
    std::set<fs::path> visitedFolders; // canonical paths, so links cannot loop
    std::vector<BundledFile> files;

    void folder(const fs::path& dir, const std::string& relative) {
        std::error_code ec;
        fs::path canonical = fs::canonical(dir, ec);
        if (ec || !visitedFolders.insert(canonical).second) return;
        if (!excluded.empty() && canonical == excluded) return;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (isEditorOrHiddenName(name)) continue;
            if (relative.empty() && name == "meta") continue;
            std::string childRelative = relative.empty() ? name : relative + "/" + name;
            std::error_code statError;
            fs::file_status status = fs::status(entry.path(), statError);  // follows links
            if (statError) continue;
            if (fs::is_directory(status)) {
                folder(entry.path(), childRelative);
            } else if (fs::is_regular_file(status)) {
                fs::path target = fs::canonical(entry.path(), statError);
                if (statError || isRecordingOrTrace(target.string())) continue;
                if (!excluded.empty() && target.string().rfind(excluded.string() + "/", 0) == 0) continue;
                files.push_back({target.string(), childRelative});
            }
        }
    }
};

}  // namespace

bool isRecordingOrTrace(const std::string& path) {
    // A recording starts with the tape's 8-byte magic word whatever its format version; a trace
    // with the text the profiler opens every trace with (its metadata naming the process "orv").
    static const std::string tapeMagic = encodeTapeHeader().substr(0, 8);
    static const std::string traceStart = profiler::traceHead();
    std::string bytes = firstBytes(path, std::max(tapeMagic.size(), traceStart.size()));
    if (bytes.compare(0, tapeMagic.size(), tapeMagic) == 0 && bytes.size() >= tapeMagic.size()) return true;
    return bytes == traceStart;
}

std::vector<BundledFile> selectGameFiles(const std::string& gameFolder, const std::string& excludedFolder) {
    Walk walk;
    std::error_code ec;
    // Only an output folder inside the game matters: one beside it or above it (the game's
    // parent folder) holds the game, which must not be left out.
    if (!excludedFolder.empty()) {
        walk.excluded = fs::weakly_canonical(excludedFolder, ec);
        std::string game = fs::weakly_canonical(gameFolder, ec).string();
        if (ec || walk.excluded.string().rfind(game + "/", 0) != 0) walk.excluded.clear();
    }
    walk.folder(gameFolder, "");
    std::sort(walk.files.begin(), walk.files.end(),
              [](const BundledFile& a, const BundledFile& b) { return a.relative < b.relative; });
    return walk.files;
}

}  // namespace orv
