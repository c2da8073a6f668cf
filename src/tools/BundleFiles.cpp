#include "tools/BundleFiles.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "input/InputTape.h"
#include "tools/BundleNames.h"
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

bool isUnder(const fs::path& path, const fs::path& root) {
    const std::string p = path.string(), r = root.string();
    return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && (r.back() == '/' || p[r.size()] == '/'));
}

// Whether the part of `target` below what it shares with `game` passes through a hidden folder
// (~/.ssh, ~/.config/...): the game's own place may lie under one (~/.local/games/x) without
// that counting.
bool leadsIntoHiddenFolder(const fs::path& target, const fs::path& game) {
    auto t = target.begin();
    for (auto g = game.begin(); t != target.end() && g != game.end() && *t == *g; ++t, ++g) {
    }
    for (; t != target.end(); ++t)
        if (t->string().size() > 1 && t->string()[0] == '.') return true;
    return false;
}

// `to` (a path inside the game) as seen from the folder of the link `from` (another path inside it).
std::string relativeFrom(const std::string& from, const std::string& to) {
    fs::path base = fs::path(from).parent_path(), target = to.empty() ? fs::path(".") : fs::path(to);
    auto b = base.begin(), t = target.begin();
    while (b != base.end() && t != target.end() && *b == *t) ++b, ++t;
    fs::path out;
    for (; b != base.end(); ++b) out /= "..";
    for (; t != target.end(); ++t) out /= *t;
    std::string text = out.lexically_normal().generic_string();
    if (text.empty()) return ".";
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

const char* kindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::fifo: return "a named pipe";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        default: return "not a regular file";
    }
}

struct Walk {
    fs::path game;     // canonical
    fs::path output;   // weakly canonical; never packed
    std::string package;
    GameFiles result;
    std::map<fs::path, std::string> packedAt;  // canonical path -> where it is packed
    struct PendingLink {
        fs::path path;         // the link on disk
        std::string relative;  // where it stands in the game
    };
    std::deque<PendingLink> pendingLinks;

    void linkTo(const std::string& relative, const std::string& packedRelative) {
        result.links.push_back({relative, relativeFrom(relative, packedRelative)});
    }

    // A regular file at `path` (canonical `canonical`) packed as `relative`, unless it is one of
    // the author's own outputs.
    void file(const fs::path& canonical, const std::string& relative) {
        if (isBundleOf(canonical.filename().string(), package) || isRecordingOrTrace(canonical.string())) return;
        if (auto it = packedAt.find(canonical); it != packedAt.end()) return linkTo(relative, it->second);
        packedAt[canonical] = relative;
        result.files.push_back({canonical.string(), relative});
    }

    // The entries of the folder `dir` (canonical `canonical`), packed under `relative`. Links are
    // only noted here: they are followed after every real folder of the game has its place.
    bool folder(const fs::path& dir, const fs::path& canonical, const std::string& relative) {
        if (auto it = packedAt.find(canonical); it != packedAt.end()) {
            linkTo(relative, it->second);
            return true;
        }
        packedAt[canonical] = relative;
        std::vector<fs::directory_entry> entries;
        std::error_code ec;
        fs::directory_iterator it(dir, ec), end;
        for (; !ec && it != end; it.increment(ec)) entries.push_back(*it);
        if (ec) {
            result.error = "cannot read the folder '" + (relative.empty() ? dir.string() : relative) + "': " + ec.message();
            return false;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        for (const fs::directory_entry& entry : entries) {
            std::string name = entry.path().filename().string();
            if (isEditorOrHiddenName(name)) continue;
            if (relative.empty() && name == "meta") continue;
            std::string childRelative = relative.empty() ? name : relative + "/" + name;
            if (std::string problem = packagePathProblem(childRelative); !problem.empty()) {
                result.error = problem;
                return false;
            }
            std::error_code statError;
            fs::file_status status = fs::symlink_status(entry.path(), statError);
            if (statError) {
                result.error = "cannot read '" + childRelative + "': " + statError.message();
                return false;
            }
            if (fs::is_symlink(status)) {
                pendingLinks.push_back({entry.path(), childRelative});
            } else if (fs::is_directory(status)) {
                fs::path child = fs::canonical(entry.path(), statError);
                if (statError) {
                    result.error = "cannot read the folder '" + childRelative + "': " + statError.message();
                    return false;
                }
                if (isUnder(child, output)) continue;
                if (!folder(entry.path(), child, childRelative)) return false;
            } else if (fs::is_regular_file(status)) {
                file(fs::canonical(entry.path(), statError), childRelative);
            } else {
                result.notes.push_back("Left out '" + childRelative + "': " + kindOf(status.type()) +
                                       ", not a file a game can read");
            }
        }
        return true;
    }

    bool link(const PendingLink& pending) {
        std::error_code ec;
        fs::path target = fs::canonical(pending.path, ec);
        if (ec) {
            result.notes.push_back("Left out '" + pending.relative + "': the link leads nowhere (" +
                                   fs::read_symlink(pending.path, ec).string() + ")");
            return true;
        }
        if (auto it = packedAt.find(target); it != packedAt.end()) {
            linkTo(pending.relative, it->second);
            return true;
        }
        if (isUnder(target, output)) return true;
        if (isUnder(target, game)) {
            result.notes.push_back("Left out '" + pending.relative + "': it links to '" +
                                   target.lexically_relative(game).generic_string() + "', which is not packed");
            return true;
        }
        if (leadsIntoHiddenFolder(target, game)) {
            result.notes.push_back("Not followed: '" + pending.relative + "' links into a hidden folder (" +
                                   target.string() + ")");
            return true;
        }
        fs::file_status status = fs::status(target, ec);
        if (fs::is_directory(status)) {
            result.notes.push_back("Packed from outside the game folder: '" + pending.relative + "' -> " + target.string());
            return folder(target, target, pending.relative);
        }
        if (fs::is_regular_file(status)) {
            result.notes.push_back("Packed from outside the game folder: '" + pending.relative + "' -> " + target.string());
            file(target, pending.relative);
            return true;
        }
        result.notes.push_back("Left out '" + pending.relative + "': it links to " + kindOf(status.type()) + " (" +
                               target.string() + ")");
        return true;
    }
};

// Whether the packed path `path` is `folder` or lies inside it ("" is the game's top).
bool isInside(const std::string& path, const std::string& folder) {
    return folder.empty() || path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// Links turned into copies; see filesWithLinksCopied.
struct Copies {
    const GameFiles& selection;
    std::vector<BundledFile> files;
    std::vector<std::string>& notes;
    std::vector<std::string> copying;  // the packed folders being copied, outermost first

    // The link `link` (standing at `original` in the packed tree) copied to `at`.
    void copyLink(const BundledLink& link, const std::string& original, const std::string& at) {
        std::string target =
            (fs::path(original).parent_path() / link.target).lexically_normal().generic_string();
        if (target == ".") target.clear();
        if (!target.empty() && target.back() == '/') target.pop_back();
        for (const BundledFile& file : selection.files)
            if (file.relative == target) {
                files.push_back({file.source, at});
                return;
            }
        bool endless = isInside(original, target);
        for (const std::string& folder : copying) endless = endless || isInside(folder, target);
        if (endless) {
            notes.push_back("Left out of the Windows zip: '" + at + "' links to '" + (target.empty() ? "." : target) +
                            "', a folder that holds it (Windows has no links, and copies of it would never end)");
            return;
        }
        copying.push_back(target);
        const size_t skip = target.empty() ? 0 : target.size() + 1;
        for (const BundledFile& file : selection.files)
            if (isInside(file.relative, target) && file.relative != target)
                files.push_back({file.source, at + "/" + file.relative.substr(skip)});
        for (const BundledLink& inner : selection.links)
            if (isInside(inner.relative, target) && inner.relative != target)
                copyLink(inner, inner.relative, at + "/" + inner.relative.substr(skip));
        copying.pop_back();
    }
};

}  // namespace

std::vector<BundledFile> filesWithLinksCopied(const GameFiles& selection, std::vector<std::string>& notes) {
    Copies copies{selection, selection.files, notes, {}};
    for (const BundledLink& link : selection.links) copies.copyLink(link, link.relative, link.relative);
    std::sort(copies.files.begin(), copies.files.end(),
              [](const BundledFile& a, const BundledFile& b) { return a.relative < b.relative; });
    return copies.files;
}

bool isRecordingOrTrace(const std::string& path) {
    // A recording starts with the tape's 8-byte magic word whatever its format version; a trace
    // with the text the profiler opens every trace with (its metadata naming the process "orv").
    static const std::string tapeMagic = encodeTapeHeader().substr(0, 8);
    static const std::string traceStart = profiler::traceHead();
    std::string bytes = firstBytes(path, std::max(tapeMagic.size(), traceStart.size()));
    if (bytes.compare(0, tapeMagic.size(), tapeMagic) == 0 && bytes.size() >= tapeMagic.size()) return true;
    return bytes == traceStart;
}

bool isBundleOf(const std::string& name, const std::string& package) {
    auto between = [&](const std::string& head, const std::string& tail) {
        return name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return between(package + "_", "_amd64.deb") || between(package + "-", "-linux-x86_64.tar.gz") ||
           between(package + "-", "-windows-x86_64.zip");
}

GameFiles selectGameFiles(const std::string& gameFolder, const std::string& outputFolder, const std::string& package) {
    Walk walk;
    std::error_code ec;
    walk.game = fs::canonical(gameFolder, ec);
    if (ec) {
        walk.result.error = "cannot read the game folder '" + gameFolder + "': " + ec.message();
        return walk.result;
    }
    walk.output = outputFolder.empty() ? fs::path() : fs::weakly_canonical(outputFolder, ec);
    // An output folder holding the game (its parent, bundled into ".") leaves nothing out: the game
    // is in it. Earlier bundles lying there are known by their names.
    if (walk.output.empty() || isUnder(walk.game, walk.output)) walk.output = "/nonexistent/\n";
    walk.package = package;
    if (!walk.folder(walk.game, walk.game, "")) return walk.result;
    // Links in the order of their paths, then those met inside what they led to.
    std::sort(walk.pendingLinks.begin(), walk.pendingLinks.end(),
              [](const Walk::PendingLink& a, const Walk::PendingLink& b) { return a.relative < b.relative; });
    while (!walk.pendingLinks.empty()) {
        Walk::PendingLink next = walk.pendingLinks.front();
        walk.pendingLinks.pop_front();
        if (!walk.link(next)) return walk.result;
    }
    std::sort(walk.result.files.begin(), walk.result.files.end(),
              [](const BundledFile& a, const BundledFile& b) { return a.relative < b.relative; });
    std::sort(walk.result.links.begin(), walk.result.links.end(),
              [](const BundledLink& a, const BundledLink& b) { return a.relative < b.relative; });
    return walk.result;
}

}  // namespace orv
