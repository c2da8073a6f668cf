#include "tools/BundleTexts.h"

#include "tools/BundleNames.h"

namespace orv {

namespace {

// Characters a library or package name may hold to be written into the launcher's case list
// as it is (no shell pattern or quoting character among them).
bool isPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '+' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string debianLauncher(const BundleInfo& info) {
    // Options given to the launcher reach the engine (`--record FILE` for a bug report); the game
    // folder comes after "--", so nothing given can replace it.
    return "#!/bin/sh\n"
           "# Starts the game " + info.package + ", made with the orv engine.\n"
           "exec /usr/lib/games/" + info.package + "/orv \"$@\" -- /usr/share/games/" + info.package + "\n";
}

std::string archiveLauncher(const BundleInfo& info,
                            const std::vector<std::pair<std::string, std::string>>& libraryPackages) {
    std::string cases;
    for (const auto& [library, package] : libraryPackages)
        if (isPlainName(library) && isPlainName(package)) cases += "      " + library + ") package=" + package + " ;;\n";
    return "#!/bin/sh\n"
           "# Starts the game " + info.package + ", made with the orv engine, from the folder it was unpacked\n"
           "# into, whatever the working directory. Options given here reach the engine.\n"
           "here=$(dirname -- \"$(readlink -f -- \"$0\")\")\n"
           "engine=\"$here/" + kArchiveEngineDir + "/orv\"\n"
           "game=\"$here/" + kArchiveGameDir + "\"\n"
           "# Libraries the system lacks: name them and the Debian packages that hold them.\n"
           "if command -v ldd >/dev/null 2>&1; then\n"
           "  missing=$(ldd \"$engine\" 2>/dev/null | sed -n 's/^[[:space:]]*\\([^[:space:]]*\\) => not found.*/\\1/p')\n"
           "  if [ -n \"$missing\" ]; then\n"
           "    packages=\"\"\n"
           "    for library in $missing; do\n"
           "      package=\"\"\n"
           "      case \"$library\" in\n" +
           cases +
           "      esac\n"
           "      if [ -n \"$package\" ]; then\n"
           "        case \" $packages \" in *\" $package \"*) ;; *) packages=\"$packages $package\" ;; esac\n"
           "      fi\n"
           "    done\n"
           "    echo \"" + info.package + ": this system lacks libraries the game needs:\" $missing >&2\n"
           "    if [ -n \"$packages\" ]; then\n"
           "      echo \"On Debian 12 (or a system like it) install them with: sudo apt install$packages\" >&2\n"
           "    fi\n"
           "    exit 127\n"
           "  fi\n"
           "fi\n"
           "exec \"$engine\" \"$@\" -- \"$game\"\n";
}

std::string desktopEntry(const BundleInfo& info) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + desktopEntryValue(info.title) + "\n"
           "Comment=A game made with the orv engine\n"
           "Exec=/usr/games/" + info.package + "\n"
           "Icon=" + info.package + "\n"
           "Terminal=false\n"
           "Categories=Game;\n";
}

std::string controlFile(const BundleInfo& info, const std::string& depends, std::uintmax_t installedKiB) {
    return "Package: " + info.package + "\n"
           "Version: " + info.version + "\n"
           "Architecture: amd64\n"
           "Maintainer: " + kBundleMaintainer + "\n"
           "Installed-Size: " + std::to_string(installedKiB) + "\n"
           "Depends: " + depends + "\n"
           "Section: games\n"
           "Priority: optional\n"
           "Description: " + info.title + ", a game made with the orv engine\n"
           " The game " + info.package + " with the orv engine that runs it. Start it from the\n"
           " desktop's menu of games or with the command " + info.package + ".\n";
}

std::string copyrightFile(const BundleInfo& info) {
    return "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
           "Upstream-Name: " + info.package + "\n"
           "Comment: " + info.title + " is a game made with the orv engine and packed with\n"
           " `orv --bundle`, which does not know the game's author or licence.\n"
           "\n"
           "Files: *\n"
           "Copyright: Unknown: the author of " + info.title + " did not say.\n"
           "License: unknown-game-licence\n"
           "\n"
           "Files: usr/lib/games/" + info.package + "/orv\n"
           "Copyright: The orv developers.\n"
           "License: unknown-engine-licence\n"
           "\n"
           "License: unknown-game-licence\n"
           " The game's author gave no licence with it. Until they do, ask them before\n"
           " passing the game on or changing it.\n"
           "\n"
           "License: unknown-engine-licence\n"
           " The orv engine's sources name no licence. The engine links shared libraries\n"
           " (SFML, Lua, GLEW, Bullet, OpenAL Soft, ALUT and the libraries they use), each\n"
           " under its own licence, which the copyright file of its package states: see\n"
           " /usr/share/doc/<package>/copyright for the packages this one depends on. Dear\n"
           " ImGui (MIT licence) and glm (MIT licence) are compiled into the engine.\n";
}

std::string changelogFile(const BundleInfo& info, const std::string& rfc2822Date) {
    return info.package + " (" + info.version + ") unstable; urgency=medium\n"
           "\n"
           "  * Packed with orv --bundle.\n"
           "\n"
           " -- " + kBundleMaintainer + "  " + rfc2822Date + "\n";
}

}  // namespace orv
