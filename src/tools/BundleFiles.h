#pragma once
// Which files of a game folder `orv --bundle` puts into the packages: the game, and nothing that
// only its author uses.
#include <string>
#include <vector>

namespace orv {

struct BundledFile {
    std::string source;    // the file to read (symbolic links already followed)
    std::string relative;  // its path inside the game folder, with "/" separators
};

// The files of `gameFolder` that belong to the game, sorted by path. Left out, at any depth:
// - names starting with "." (version-control folders .git, .svn, .hg; editor settings such as
//   .luarc.json, .luacheckrc, .vscode/, .idea/; every other dot-file) and editor backups ending in "~";
// - the folder "meta/" at the top (the Lua language server's definitions of the engine's API);
// - recordings written by `--record` (they start with the input tape's header) and traces
//   written by `--profile` (they start as the profiler starts its trace);
// - `excludedFolder` (the bundle's output folder) and anything inside it.
// Symbolic links are followed (a linked font is packed as the font); a folder reached twice
// through links is packed once; sockets, pipes and devices are left out.
std::vector<BundledFile> selectGameFiles(const std::string& gameFolder, const std::string& excludedFolder);

// Whether the file's first bytes are those of an input recording or a profiler trace.
bool isRecordingOrTrace(const std::string& path);

}  // namespace orv
