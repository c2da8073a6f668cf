#include "tools/NewGame.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orv {

namespace {

// Where the template lies relative to the binary's folder once installed; the build passes the
// layout it installs with (GNUInstallDirs), "../share/orv/template" by default.
#ifndef ORV_INSTALLED_TEMPLATE
#define ORV_INSTALLED_TEMPLATE "../share/orv/template"
#endif

// The default font of screen texts is "fonts/arial.ttf" in the game folder. A new game gets
// Liberation Sans, which the set-up installs (Debian package fonts-liberation, also a dependency
// of the engine's package). No font ships with the engine: it is copied from the system, so the
// new folder stays whole when it is moved or archived. The other paths are where other
// distributions keep the same font.
constexpr const char* kSystemFonts[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/TTF/LiberationSans-Regular.ttf",
};

bool isTemplate(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "lua" / "scene.lua", ec) && fs::is_regular_file(folder / "lua" / "settings.lua", ec);
}

}  // namespace

std::string runningExecutable(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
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
                  std::string& error) {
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
    fs::copy(templateFolder, target, fs::copy_options::recursive, ec);
    if (ec) {
        error = "cannot copy the game template from '" + templateFolder + "' to '" + folder + "': " + ec.message();
        return false;
    }
    // Installed files are often read-only; the author's copies are theirs to edit.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target, ec)) {
        std::error_code ignored;
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignored);
    }

    // A missing font does not stop the game: its texts are then drawn empty.
    fs::create_directories(target / "fonts", ec);
    bool fontCopied = false;
    for (const char* font : kSystemFonts) {
        std::error_code copyError;
        if (fs::is_regular_file(font, copyError) &&
            fs::copy_file(font, target / "fonts" / "arial.ttf", fs::copy_options::overwrite_existing, copyError)) {
            fontCopied = true;
            break;
        }
    }
    if (!fontCopied)
        notes << "orv: no Liberation Sans font found on this system (package fonts-liberation): put a TrueType font at "
              << (target / "fonts" / "arial.ttf").string() << " or the texts stay empty\n";
    return true;
}

}  // namespace orv
