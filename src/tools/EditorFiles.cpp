#include "tools/EditorFiles.h"

#include <filesystem>
#include <system_error>

#include "tools/GameFolderCheck.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

// Removes each symbolic link on the way from `game` to `relative` (the file and its folders).
bool replaceLinks(const fs::path& game, const std::string& relative, std::string& error) {
    fs::path at = game;
    for (const fs::path& part : fs::path(relative)) {
        at /= part;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) continue;
        fs::remove(at, ec);
        if (ec) {
            error = "cannot replace the link " + at.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

const std::vector<std::string>& editorFileNames() {
    static const std::vector<std::string> names = {".luarc.json", ".luacheckrc", "meta/orv.lua"};
    return names;
}

bool writeEditorFiles(const std::string& gameFolder, const std::string& templateFolder, std::ostream& notes,
                      std::string& error) {
    std::error_code ec;
    fs::path game = gameFolder.empty() ? fs::current_path(ec) : fs::path(gameFolder);
    if (!fs::is_directory(game, ec)) {
        error = "game folder '" + game.string() + "' " + (fs::exists(game, ec) ? "is not a folder" : "does not exist");
        return false;
    }
    // The same check as a run of the folder: files are written only into a game.
    fs::path here = fs::current_path(ec);
    fs::current_path(game, ec);
    std::string problem = ec ? "cannot enter the game folder '" + game.string() + "': " + ec.message()
                             : gameFolderProblem(game.string());
    std::error_code back;
    fs::current_path(here, back);
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    if (templateFolder.empty()) {
        error = "cannot write the editor files: the game template is not installed beside the orv binary";
        return false;
    }
    for (const std::string& name : editorFileNames()) {
        fs::path from = fs::path(templateFolder) / name, to = game / name;
        // A link in the game (a shared .luarc.json, a meta/ linked from elsewhere) is replaced by
        // the file itself: writing through it would overwrite a file outside the game.
        if (!replaceLinks(game, name, error)) return false;
        fs::create_directories(to.parent_path(), ec);
        // Replaced, not merged: these files describe the engine, and a refresh is asked for to
        // bring them up to date with the engine in use. The old file is removed first: the MinGW
        // build of std::filesystem refuses to copy over an existing file ("File exists") even
        // when asked to overwrite it.
        std::error_code missing;  // set when there is no old file: nothing to remove then
        if (!ec && fs::is_regular_file(from, missing) && fs::is_regular_file(fs::symlink_status(to, missing))) fs::remove(to, ec);
        if (ec || !fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
            error = "cannot write " + to.string() + ": " + (ec ? ec.message() : "copy failed");
            return false;
        }
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        notes << "Wrote " << to.string() << "\n";
    }
    return true;
}

}  // namespace orv
