#pragma once
// `orv --new FOLDER`: writes a small game that runs as it is, from the template that is installed
// with the engine (or staged beside it in a build folder).
#include <ostream>
#include <string>

namespace orv {

// The template folder for the orv binary at `executable`: the installed one
// (<prefix>/share/orv/template beside <prefix>/bin/orv) or the build folder's (<build>/template
// beside <build>/orv). Empty when neither exists.
std::string findTemplateFolder(const std::string& executable);

// Copies the template into `folder` (created, with its parents) and adds the default font.
// Refuses a folder that exists and is not empty. Returns false with `error` set when nothing
// usable was written; notes that do not stop the game from running go to `notes`.
bool writeNewGame(const std::string& folder, const std::string& templateFolder, std::ostream& notes,
                  std::string& error);

// The path of the running program (for findTemplateFolder); argv0 when the system cannot tell.
std::string runningExecutable(const char* argv0);

}  // namespace orv
