#include "tools/NewGame.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/DefaultFont.h"
#include "platform/Process.h"
#include "platform/ToolSystem.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// Where the template lies relative to the binary's folder once installed; the build passes the
// layout it installs with (GNUInstallDirs), "../share/orv/template" by default.
#ifndef ORV_INSTALLED_TEMPLATE
#define ORV_INSTALLED_TEMPLATE "../share/orv/template"
#endif

bool isTemplate(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "lua" / "scene.lua", ec) && fs::is_regular_file(folder / "lua" / "settings.lua", ec);
}

// Copies the folder `from` into the existing folder `to`, links followed as fs::copy follows them.
// Entry by entry rather than fs::copy(recursive): the MinGW build of std::filesystem refuses to
// copy a folder into one that exists ("File exists").
void copyFolder(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::recursive_directory_iterator it(from, fs::directory_options::follow_directory_symlink, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path into = to / fs::relative(it->path(), from, ec);
        if (ec) return;
        if (it->is_directory(ec)) fs::create_directories(into, ec);
        else if (!ec) fs::copy_file(it->path(), into, ec);
        if (ec) return;
    }
}

}  // namespace

const std::vector<std::string>& liberationSansFiles() {
    // The default font of screen texts is "fonts/arial.ttf" in the game folder. A new game gets
    // Liberation Sans, which the set-up installs (Debian package fonts-liberation, also a
    // dependency of the engine's package). No font ships with the engine: it is copied from the
    // system, so the new folder stays whole when it is moved or archived. The other paths are
    // where other distributions keep the same font.
    static const std::vector<std::string> files = {
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
        "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/TTF/LiberationSans-Regular.ttf",
    };
    return files;
}

std::string shellWord(const std::string& word) {
    bool plain = !word.empty();
    for (char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          std::string_view("_-./+,:=@%").find(c) != std::string_view::npos;
        if (!safe) plain = false;
    }
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string runCommand(const std::string& folder, const char* argv0, const std::string& executable,
                       const char* path) {
    // "orv" only when typing it runs this very program: the `orv` the PATH finds is this binary
    // (an installed orv, or a link to a build's). Otherwise the program is named as it was
    // started, which works from the same place: "build/orv", "./orv", "/opt/x/bin/orv". A bare
    // name that the PATH does not lead back here (started by another program with a made-up
    // argv[0]) gives way to the binary's full path.
    std::string program = "orv";
    std::error_code ec;
    const std::string onPath = path != nullptr ? findOnPath("orv", path) : std::string();
    if (onPath.empty() || !fs::equivalent(onPath, executable, ec)) {
        program = argv0 != nullptr ? argv0 : "";
        if (program.empty() || program.find('/') == std::string::npos) program = executable;
    }
    // A folder that looks like an option is given after "--", which ends the options.
    return shellWord(program) + (folder.rfind('-', 0) == 0 ? " -- " : " ") + shellWord(folder);
}

std::string runningExecutable(const char* argv0) {
    if (std::string self = runningProgramPath(); !self.empty()) return self;
    std::error_code ec;
    return argv0 != nullptr ? fs::absolute(argv0, ec).string() : std::string();
}

std::string findTemplateFolder(const std::string& executable) {
    fs::path bin = fs::path(executable).parent_path();
    for (const fs::path& candidate : {bin / ORV_INSTALLED_TEMPLATE, bin / "template"}) {
        if (isTemplate(candidate)) return candidate.lexically_normal().string();
    }
    return {};
}

bool writeNewGame(const std::string& folder, const std::string& templateFolder, std::ostream& notes,
                  std::string& error, const std::vector<std::string>& fonts) {
    std::error_code ec;
    fs::path target(folder);
    if (fs::exists(target, ec)) {
        if (!fs::is_directory(target, ec)) {
            error = "cannot create a game in '" + folder + "': it exists and is not a folder";
            return false;
        }
        if (!fs::is_empty(target, ec) || ec) {
            error = "cannot create a game in '" + folder + "': the folder exists and is not empty";
            return false;
        }
    }
    if (templateFolder.empty()) {
        error = "cannot create a game: the game template is not installed (expected " ORV_INSTALLED_TEMPLATE
                " beside the orv binary)";
        return false;
    }
    fs::create_directories(target, ec);
    if (ec) {
        error = "cannot create the folder '" + folder + "': " + ec.message();
        return false;
    }
    copyFolder(templateFolder, target, ec);
    if (ec) {
        error = "cannot copy the game template from '" + templateFolder + "' to '" + folder + "': " + ec.message();
        return false;
    }
    // Installed files are often read-only; the author's copies are theirs to edit.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target, ec)) {
        std::error_code ignored;
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignored);
    }

    // A missing font does not stop the game: the engine then draws its texts in the system's
    // default sans font, or, without any, leaves them invisible. The note says which.
    fs::create_directories(target / "fonts", ec);
    bool fontCopied = false;
    for (const std::string& font : fonts) {
        std::error_code copyError;
        if (fs::is_regular_file(font, copyError) &&
            fs::copy_file(font, target / "fonts" / "arial.ttf", fs::copy_options::overwrite_existing, copyError)) {
            fontCopied = true;
            break;
        }
    }
    if (!fontCopied) {
        const std::string gameFont = (target / "fonts" / "arial.ttf").string();
        const std::string systemFont = systemSansFontFile();
        notes << "orv: no Liberation Sans font found on this system (package fonts-liberation): ";
        if (!systemFont.empty())
            notes << "the game's texts use the system font " << systemFont << " until a TrueType font is put at "
                  << gameFont << "\n";
        else
            notes << "put a TrueType font at " << gameFont << ", or the game's texts stay invisible (no system font was found either)\n";
    }
    return true;
}

}  // namespace orv
