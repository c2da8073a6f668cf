/*
 * Tests the two paths a game needs in order, and builds one message from the first that fails plus
 * a reminder of what a game folder contains.
 */
#include "tools/GameFolderCheck.h"

#include <filesystem>

#include "core/AssetFile.h"

namespace orv {

namespace {

constexpr const char* kWhatAGameFolderHolds =
    "; a game folder holds lua/scene.lua (the scene script, whose function init builds the scene), "
    "the folder lua/components/ (the component scripts), lua/settings.lua and the asset folders it names";

}  // namespace

std::string gameFolderProblem(const std::string& shownAs) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string missing;
    // The paths are relative, so the caller must already have entered the game folder; shownAs
    // only appears in the message.
    if (!isLoadableFile("lua/scene.lua"))
        missing = fs::exists("lua/scene.lua", ec) ? "lua/scene.lua is not a readable file" : "it has no lua/scene.lua";
    else if (!fs::is_directory("lua/components", ec))
        missing = "it has no folder lua/components/";
    if (missing.empty()) return "";
    return "'" + shownAs + "' is not a game folder: " + missing + kWhatAGameFolderHolds;
}

}  // namespace orv
