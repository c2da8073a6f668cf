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

// A symbolic link packed as a link: its name leads to something packed under another name.
struct BundledLink {
    std::string relative;  // the link's path inside the game folder
    std::string target;    // what it points to, relative to the link's own folder ("../textures")
};

struct GameFiles {
    std::vector<BundledFile> files;  // sorted by path
    std::vector<BundledLink> links;  // sorted by path
    // One line each, for the author: links followed out of the game folder, links not followed,
    // and entries left out for a reason the author may not expect (a pipe, a link to nowhere).
    std::vector<std::string> notes;
    // Set when the game cannot be packed as it stands: a folder that cannot be read, a name a
    // package cannot carry. Names the entry and the reason.
    std::string error;
};

// The files of `gameFolder` that belong to the game. Left out, at any depth:
// - names starting with "." (version-control folders .git, .svn, .hg; editor settings such as
//   .luarc.json, .luacheckrc, .vscode/, .idea/; every other dot-file) and editor backups ending in "~";
// - the folder "meta/" at the top (the Lua language server's definitions of the engine's API);
// - recordings written by `--record` (they start with the input tape's header) and traces
//   written by `--profile` (they start as the profiler starts its trace);
// - the bundle's output folder `outputFolder`, however the walk reaches it, and earlier bundles of
//   this game (`package`'s .deb, .tar.gz and Windows .zip) wherever they lie;
// - anything that is not a regular file or a folder (pipes, sockets, devices): never opened.
// A real folder is always packed under its own name. A symbolic link to something packed anyway is
// packed as a link to it; a link that leaves the game folder is followed (authors share assets
// that way) with a note, except into a hidden folder (a name starting with "."), which is never
// followed.
GameFiles selectGameFiles(const std::string& gameFolder, const std::string& outputFolder, const std::string& package);

// The files of `selection` for a package that holds no links (the Windows zip): each link put in
// as copies of what it leads to, under the link's own path. A link to a folder that holds it (or
// that a copy being made holds) would be copied without end: it is left out, with a line in `notes`.
std::vector<BundledFile> filesWithLinksCopied(const GameFiles& selection, std::vector<std::string>& notes);

// Whether the file's first bytes are those of an input recording or a profiler trace.
bool isRecordingOrTrace(const std::string& path);

// Whether `name` is the file name of a bundle of the game `package`, as `orv --bundle` names them.
bool isBundleOf(const std::string& name, const std::string& package);

}  // namespace orv
