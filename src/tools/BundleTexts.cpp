/*
 * Puts together the texts that go beside a bundled game, returning each as a string and writing
 * nothing to disk itself. The builders take the same BundleInfo and paste its fields into fixed
 * templates, so the fields must have passed the checks of BundleNames.h before. They share no
 * changing state and may be called in any order. Small helpers give the fallback maintainer and
 * the one-space indentation that Debian's field formats ask of continued lines. Windows texts are
 * composed with plain "\n" and converted in one pass at the very end.
 */
#include "tools/BundleTexts.h"

#include <algorithm>
#include <cctype>

#include "Version.h"
#include "tools/BundleNames.h"

namespace orv {

namespace {

// Characters a library or package name may hold to be written into the launcher's case list
// as it is (no shell pattern or quoting character among them).
bool isPlainName(const std::string& s) {
    // An empty library name would leave a case branch without a pattern, which is a syntax error
    // in sh.
    if (s.empty()) return false;
    for (char c : s) {
        // The ranges are spelled out so that the locale has no say, and the bytes of non-ASCII
        // characters fail. "libstdc++.so.6" passes by way of "+" and "."; "lib*.so" stops at the
        // "*".
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '+' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// The package name stands unquoted in the script, which works because a valid package name holds
// no blank or shell character. "$@" keeps arguments with blanks whole, and exec replaces the
// shell, so the caller gets the engine's own exit status.
std::string debianLauncher(const BundleInfo& info) {
    // Options given to the launcher reach the engine (`--record FILE` for a bug report); the game
    // folder comes after "--", so nothing given can replace it.
    return "#!/bin/sh\n"
           "# Starts the game " + info.package + ", made with the orv engine.\n"
           "exec /usr/lib/games/" + info.package + "/orv \"$@\" -- /usr/share/games/" + info.package + "\n";
}

// The table of libraries is fixed when the bundle is made, while the check for missing ones runs
// at each start on the player's machine. Where ldd does not exist the script skips the check and
// goes straight to the engine.
std::string archiveLauncher(const BundleInfo& info,
                            const std::vector<std::pair<std::string, std::string>>& libraryPackages) {
    std::string cases;
    // A pair {"libalut.so.0", "libalut0"} becomes the branch "libalut.so.0) package=libalut0 ;;".
    // A pair with a name that is not plain is left out: the script still reports that library as
    // missing, but suggests no package for it. With no pairs the case statement has no branches,
    // which sh accepts.
    for (const auto& [library, package] : libraryPackages)
        if (isPlainName(library) && isPlainName(package)) cases += "      " + library + ") package=" + package + " ;;\n";
    // From ldd's "libalut.so.0 => not found" sed keeps "libalut.so.0". $missing stays unquoted so
    // that the loop gets one name at a time and echo prints them on one line. Each package is
    // appended with a blank before it, hence "install$packages" without one. The blanks around
    // both sides of the inner case make it compare whole names, so a package holding two missing
    // libraries is listed once. 127 is the status shells use for a command that cannot be found.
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

// Exec must stay the path where the Debian package puts debianLauncher's script. Icon is a bare
// name, without folder or extension, so the desktop looks it up in its icon themes.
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

namespace {

std::string maintainer(const BundleInfo& info) { return info.author.empty() ? kBundleMaintainer : info.author; }

// A licence text as the lines of a copyright file's paragraph: each line indented by one space,
// empty lines written " .".
std::string indented(const std::string& text) {
    // "a\n\nb" becomes " a\n .\n b\n". The " ." matters because a really empty line would end the
    // paragraph in these files. An empty text gives an empty result.
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break runs to the end of the text; start then lies one past
        // the size and the loop ends. A text that does end in "\n" leaves start equal to the size,
        // so no extra " ." line follows.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        out += line.empty() ? " .\n" : " " + line + "\n";
        start = end + 1;
    }
    return out;
}

// The length test comes first so that the loop never reads past a text shorter than the head. An
// empty head matches any text.
bool startsWithNoCase(const std::string& text, const std::string& head) {
    if (text.size() < head.size()) return false;
    // std::tolower is defined for unsigned char values only, and the bytes of a UTF-8 title can be
    // negative as plain char, hence the casts.
    for (size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(head[i])))
            return false;
    return true;
}

}  // namespace

const char* const kEngineLicence =
    "Copyright (c) 2026 the orv authors\n"
    "\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n"
    "\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n";

std::string descriptionSynopsis(const BundleInfo& info) {
    // lintian refuses a synopsis that starts with the package's name ("Lanterns" for lanterns):
    // such a title goes after the words instead of before them.
    if (startsWithNoCase(info.title, info.package)) return "game made with the orv engine: " + info.title;
    // The title "My Game!" of the package "my-game" comes here, since the blank differs from the
    // "-": "My Game!, a game made with the orv engine".
    return info.title + ", a game made with the orv engine";
}

// The extended description must directly follow the Description line, because its lines continue
// that field. It brings its own line ends, so nothing is added after it.
std::string controlFile(const BundleInfo& info, const std::string& depends, std::uintmax_t installedKiB) {
    std::string extended = extendedDescription(info.description);
    if (extended.empty())
        extended = " The game " + info.package + " with the orv engine that runs it. Start it from the\n"
                   " desktop's menu of games or with the command " + info.package + ".\n";
    return "Package: " + info.package + "\n"
           "Version: " + info.version + "\n"
           "Architecture: amd64\n"
           "Maintainer: " + maintainer(info) + "\n"
           "Installed-Size: " + std::to_string(installedKiB) + "\n"
           "Depends: " + depends + "\n"
           "Section: games\n"
           "Priority: optional\n"
           "Description: " + descriptionSynopsis(info) + "\n" + extended;
}

// The order is the header, then the Files paragraphs from general to particular, then separate
// License paragraphs with the texts behind the short names. A short name must be spelled the same
// in both places, or the reader finds no text for it.
std::string copyrightFile(const BundleInfo& info, BundleSystem system, bool licenceTexts) {
    const bool windows = system == BundleSystem::Windows;
    const bool licensed = !info.license.empty();
    std::string text = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                       "Upstream-Name: " + info.package + "\n";
    if (!info.author.empty()) text += "Upstream-Contact: " + info.author + "\n";
    // The second line starts with a space to continue the Comment field, and the empty line closes
    // the header paragraph.
    text += "Comment: " + info.title + " is a game made with the orv engine and packed with\n"
            " `orv --bundle` of orv " + engineVersion() + ".\n"
            "\n"
            "Files: *\n";
    text += info.author.empty() ? "Copyright: Unknown: the author of " + info.title + " did not say.\n"
                                : "Copyright: " + info.author + "\n";
    text += licensed ? "License: " + info.license + "\n" : "License: unknown-game-licence\n";
    if (info.font) {
        text += "\n"
                "Files: " + std::string(windows ? "fonts/arial.ttf" : "*/fonts/arial.ttf") + "\n"
                "Copyright: " + info.font->holder + "\n"
                "License: " + info.font->shortName + "\n";
    }
    if (windows) {
        text += "\n"
                "Files: *.exe *.dll\n"
                "Copyright: 2026 the orv authors\n"
                "License: Expat\n"
                " The orv engine (" + info.package + ".exe) is released under the MIT licence (Expat),\n"
                " below. Built into it are SFML, Lua, GLEW, Bullet, FreeType, Ogg, Vorbis, FLAC,\n"
                " Dear ImGui, glm and the MinGW-w64 runtime; beside it, as .dll files, OpenAL Soft\n"
                " (OpenAL32.dll) and ALUT (alut.dll). They were built from their Debian source\n"
                " packages, each under its own licence" +
                (licenceTexts ? std::string(": its text is in the folder licenses/, a folder per\n"
                                            " library (its Debian copyright file or its own licence files).\n")
                              : std::string(", which the copyright file of its Debian package\n"
                                            " states (https://packages.debian.org).\n"));
    } else {
        // One pattern covers the engine in both Linux layouts: usr/lib/games/<name>/orv and
        // <name>/engine_files/orv.
        text += "\n"
                "Files: */orv\n"
                "Copyright: 2026 the orv authors\n"
                "License: Expat\n"
                " The orv engine is released under the MIT licence (Expat), below. It links\n"
                " shared libraries (SFML, Lua, GLEW, Bullet, OpenAL Soft, ALUT and the libraries\n"
                " they use), each under its own licence, which the copyright file of its Debian\n"
                " package states (/usr/share/doc/<package>/copyright). Dear ImGui and glm, both\n"
                " under the MIT licence, are compiled into the engine.\n";
    }
    // Repeats the short name chosen for "Files: *" above; the two fallback names have to change
    // together.
    text += "\nLicense: " + (licensed ? info.license : std::string("unknown-game-licence")) + "\n";
    text += licensed ? " The game's author releases it under the licence with the SPDX identifier\n " +
                           info.license + ": see https://spdx.org/licenses/ for its text.\n"
                     : " The game's author gave no licence with it. Until they do, ask them before\n"
                       " passing the game on or changing it.\n";
    if (info.font) {
        // indented() ends with a line break, so the optional " ." line that follows sets the
        // pointer to the shared text apart within the same paragraph.
        text += "\nLicense: " + info.font->shortName + "\n" + indented(info.font->text);
        if (!info.font->sharedText.empty())
            text += " .\n On Debian systems the licence's full text is in " + info.font->sharedText + "\n";
    }
    text += "\nLicense: Expat\n" + indented(kEngineLicence);
    // Converting last also covers the font's and the engine's licence texts, whatever parts were
    // added above.
    return windows ? withWindowsLineEnds(text) : text;
}

// The promise that the program names a missing library and does not start is kept by
// archiveLauncher's script; change the two together.
std::string playerReadme(const BundleInfo& info, const std::vector<std::string>& packages) {
    std::string text = info.title + "\n";
    // The underline has one "=" per byte of the title, at most 70: a title of 12 bytes gets 12,
    // one of 90 gets 70.
    text += std::string(std::min<size_t>(info.title.size(), 70), '=') + "\n\n";
    if (!info.description.empty()) text += info.description + "\n\n";
    if (!info.author.empty()) text += "Made by " + info.author + ".\n\n";
    text += "To play, start the program " + info.package + " in this folder: double-click it, or from a terminal\n"
            "run ./" + info.package + " (it works from any working directory and through a link to it).\n"
            "\n"
            "The game runs on 64-bit Linux (x86_64) with OpenGL 3.3 or later and needs these libraries of the\n"
            "system; on Debian 12 or a system like it:\n"
            "\n"
            "    sudo apt install";
    // Each name brings the blank before it, as the command above ends right after "install".
    for (const std::string& package : packages) text += " " + package;
    text += "\n"
            "\n"
            "If one is missing, the program says which and does not start.\n"
            "\n"
            "Who made what and under which licence: the file copyright beside this one. The game runs on\n"
            "the orv engine ";
    text += std::string(engineVersion()) + ".\n";
    return text;
}

std::string windowsPlayerReadme(const BundleInfo& info) {
    std::string text = info.title + "\n";
    text += std::string(std::min<size_t>(info.title.size(), 70), '=') + "\n\n";
    if (!info.description.empty()) text += info.description + "\n\n";
    if (!info.author.empty()) text += "Made by " + info.author + ".\n\n";
    // The program is called <package>.exe here, the name windowsBundleOwnNames reserves in the
    // zip's folder.
    text += "To play, unzip the whole folder " + info.package + " anywhere you like, open it and double-click\n" +
            info.package + ".exe. The game plays from its own folder: keep the files beside " + info.package +
            ".exe\ntogether, and move or copy the folder as a whole.\n"
            "\n"
            "The game runs on 64-bit Windows with a graphics driver for OpenGL 3.3 or later. Everything\n"
            "else it needs is in this folder: the .dll files are the libraries the game uses.\n"
            "\n"
            "Windows may warn that it does not know the program (\"Windows protected your PC\"):\n"
            "choose \"More info\", then \"Run anyway\".\n"
            "\n"
            "Who made what and under which licence: the file copyright beside this one. The game runs on\n"
            "the orv engine ";
    text += std::string(engineVersion()) + ".\n";
    return withWindowsLineEnds(text);
}

// "a\nb\r\n" becomes "a\r\nb\r\n": a line end that already has its "\r" is kept, so converting a
// text twice changes nothing.
std::string withWindowsLineEnds(const std::string& text) {
    std::string out;
    // Leaves room for one added "\r" per 40 bytes; with shorter lines the string simply grows.
    out.reserve(text.size() + text.size() / 40);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks at the input rather than at `out`, and tests i == 0 first, as a leading "\n" has
        // no character before it.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The changelog format fixes the blanks: two before the "*", one before "--", and exactly two
// between the maintainer and the date.
std::string changelogFile(const BundleInfo& info, const std::string& rfc2822Date) {
    return info.package + " (" + info.version + ") unstable; urgency=medium\n"
           "\n"
           "  * Packed with orv --bundle.\n"
           "\n"
           " -- " + maintainer(info) + "  " + rfc2822Date + "\n";
}

}  // namespace orv
