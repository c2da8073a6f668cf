#pragma once
// The files that authors' editors read in a game folder: the Lua language server's settings
// (".luarc.json") and definitions of the engine's script interface ("meta/orv.lua"), and luacheck's
// settings (".luacheckrc"). `orv --new` writes them with the rest of the template; `orv
// --editor-files` writes them again into an existing game, for the engine in use.
#include <ostream>
#include <string>
#include <vector>

namespace orv {

// The editors' files, relative to the game folder.
const std::vector<std::string>& editorFileNames();

// Copies the editors' files from the template folder into the game folder, replacing older ones,
// and names each file written on `notes`. False with `error` set when the game folder is not a game
// or a file cannot be written.
bool writeEditorFiles(const std::string& gameFolder, const std::string& templateFolder, std::ostream& notes,
                      std::string& error);

}  // namespace orv
