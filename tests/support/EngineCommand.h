#pragma once
// Runs the real orv binary with command-line arguments, as a user types them in a shell.
#include <string>

#include "GameFolder.h"

namespace orv::test {

// The engine the end-to-end tests run: the orv binary of this build, or the program named by
// ORV_ENGINE_UNDER_TEST (tests/support/run-under-wine.sh runs the Windows engine through it).
std::string engineBinary();
// True when the tests run the Windows engine under Wine.
bool underWine();

// Runs `orv ARGS` in `workingDir` (arguments are passed to the shell as written: quote them
// yourself) and kills it after timeoutSeconds. Standard output and error go to the files
// `outputBase` + ".out" and ".err" while it runs (a test can watch them), and into the result.
EngineRun runOrv(const std::string& workingDir, const std::string& args, const std::string& outputBase,
                 int timeoutSeconds = 30, const std::string& environment = "");

// The same for another program (an installed orv), given by its path.
EngineRun runProgram(const std::string& program, const std::string& workingDir, const std::string& args,
                     const std::string& outputBase, int timeoutSeconds = 30, const std::string& environment = "");

// Reads a whole file ("" when missing).
std::string readText(const std::string& path);
// Waits until the file holds a line equal to `line` after byte `from`; returns the position after
// that line, or npos after timeoutSeconds.
size_t waitForLine(const std::string& path, const std::string& line, size_t from = 0, double timeoutSeconds = 30);

// The same for a line that starts with `prefix`.
size_t waitForLineStarting(const std::string& path, const std::string& prefix, size_t from = 0,
                           double timeoutSeconds = 30);

// A shell-quoted argument.
std::string shellQuoted(const std::string& s);

}  // namespace orv::test
