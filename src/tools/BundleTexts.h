#pragma once
// The texts `orv --bundle` writes beside the game: launchers, the desktop entry, the Debian
// control file, copyright file and changelog. Every name passed in must already be valid (see
// BundleNames.h): a package name, a version, and display texts made single lines.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/FontLicence.h"

namespace orv {

struct BundleInfo {
    std::string package;   // valid Debian package name, also the launcher's and folders' name
    std::string version;   // valid version
    std::string title;     // the game's name for people (its window title), one line, UTF-8
    std::string author;       // "Name <address>" (valid), or "" when the settings name none
    std::string license;      // an SPDX expression (valid), or ""
    std::string description;  // one paragraph, UTF-8, or ""
    std::optional<FontLicence> font;  // the licence of fonts/arial.ttf when the engine knows it
};

// Inside the .tar.gz, beside the launcher <name>/<name>: the engine and the game folder. Their
// names hold "_", which no package name can, so they never collide with the launcher's.
inline constexpr const char* kArchiveEngineDir = "engine_files";
inline constexpr const char* kArchiveGameDir = "game_files";

// /usr/games/<name> of the Debian package: runs the installed engine on the installed game.
std::string debianLauncher(const BundleInfo& info);

// <name>/<name> of the .tar.gz: finds the engine and the game beside itself (from any working
// directory, through links), and when the system lacks a library the engine needs, names it and
// the Debian packages that hold it instead of starting. `libraryPackages` maps library file
// names (as ldd prints them) to their packages.
std::string archiveLauncher(const BundleInfo& info,
                            const std::vector<std::pair<std::string, std::string>>& libraryPackages);

// /usr/share/applications/<name>.desktop.
std::string desktopEntry(const BundleInfo& info);

// DEBIAN/control, with the Depends line computed from the engine's libraries.
std::string controlFile(const BundleInfo& info, const std::string& depends, std::uintmax_t installedKiB);

// Which package a copyright file or README is written for.
enum class BundleSystem { Linux, Windows };

// /usr/share/doc/<name>/copyright in Debian's machine-readable format; the .tar.gz carries the
// same file, its file patterns fit both layouts. For the Windows zip: its own layout (the engine
// <name>.exe and its .dll files beside the game), with Windows line ends.
// For Windows, `licenceTexts` says the zip carries its libraries' licence texts in licenses/.
std::string copyrightFile(const BundleInfo& info, BundleSystem system = BundleSystem::Linux, bool licenceTexts = false);

// The copyright file's synopsis line: never starting with the package's own name or an article.
std::string descriptionSynopsis(const BundleInfo& info);

// README.txt of the .tar.gz: how a player starts the game and what it needs. `packages` are the
// Debian packages of the libraries the engine loads.
std::string playerReadme(const BundleInfo& info, const std::vector<std::string>& packages);

// README.txt of the Windows zip: how a player starts the game and what it needs, with Windows line ends.
std::string windowsPlayerReadme(const BundleInfo& info);

// `text` with each "\n" made "\r\n", as Windows' own editors write lines.
std::string withWindowsLineEnds(const std::string& text);

// The engine's own licence (the MIT licence, as the file LICENSE of its sources states it).
extern const char* const kEngineLicence;

// /usr/share/doc/<name>/changelog (gzipped by the caller).
std::string changelogFile(const BundleInfo& info, const std::string& rfc2822Date);

// The package's maintainer when the settings name no author.
inline constexpr const char* kBundleMaintainer = "Unknown author <unknown@example.com>";

}  // namespace orv
