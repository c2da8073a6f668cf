#pragma once
// Runs another program (tar, dpkg-deb, ...) from an argument vector, never through a shell, so no
// file or game name can change what the command does.
#include <string>
#include <vector>

namespace orv {

struct CommandResult {
    bool started = false;  // false: the program could not be run at all (not found, no fork)
    int exitCode = -1;     // the exit status; 128 + the signal when a signal ended it
    std::string out;       // standard output, when asked for
    std::string err;       // standard error, when asked for
};

// Runs argv[0] (looked up on PATH) with the arguments argv[1...] in `workingDir` ("" for the
// current one). Standard input is /dev/null; standard output and error are captured.
CommandResult runExternal(const std::vector<std::string>& argv, const std::string& workingDir = "");

// The full path of a program found on PATH (as execvp would find it), "" when there is none.
std::string findOnPath(const std::string& program);

}  // namespace orv
