#pragma once
// `orv --new FOLDER`: writes a small game that runs as it is, from the template that is installed
// with the engine (or staged beside it in a build folder).
#include <ostream>
#include <string>
#include <vector>

namespace orv {

// The template folder for the orv binary at `executable`: the installed one
// (<prefix>/share/orv/template beside <prefix>/bin/orv) or the build folder's (<build>/template
// beside <build>/orv). Empty when neither exists.
std::string findTemplateFolder(const std::string& executable);

// Where a new game's font is copied from: the first of these files that exists. The system's
// Liberation Sans, wherever distributions keep it.
const std::vector<std::string>& liberationSansFiles();

// Copies the template into `folder` (created, with its parents) and adds the default font, the
// first of `fonts` that can be copied. Refuses a folder that exists and is not empty. Returns false
// with `error` set when nothing usable was written; notes that do not stop the game from running
// go to `notes`.
bool writeNewGame(const std::string& folder, const std::string& templateFolder, std::ostream& notes,
                  std::string& error, const std::vector<std::string>& fonts = liberationSansFiles());

// The path of the running program (for findTemplateFolder); argv0 when the system cannot tell.
std::string runningExecutable(const char* argv0);

// The shell command that runs the game in `folder` from where `orv --new` was run: "orv FOLDER"
// when the `orv` that `path` (the PATH's value) finds is `executable`, else the program as it was
// started (`argv0`, e.g. "build/orv FOLDER"). Words the shell would split or expand are quoted.
std::string runCommand(const std::string& folder, const char* argv0, const std::string& executable,
                       const char* path);

// `word` as one shell word: as it is when it holds only characters the shell takes literally, else
// in single quotes.
std::string shellWord(const std::string& word);

}  // namespace orv
