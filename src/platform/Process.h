#pragma once
// Runs another program (tar, dpkg-deb, ...) from an argument vector, never through a shell, so no
// file or game name can change what the command does; and finds programs on the PATH.
#include <string>
#include <vector>

namespace orv {

struct CommandResult {
    bool started = false;  // false: the program could not be run at all (not found, no process)
    int exitCode = -1;     // the exit status; 128 + the signal when a signal ended it
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs argv[0] (looked up on PATH) with the arguments argv[1...] in `workingDir` ("" for the
// current one). Standard input is the null device; standard output and error are captured. A stop
// asked of the tool (StopSignals.h) ends the program too.
CommandResult runExternal(const std::vector<std::string>& argv, const std::string& workingDir = "");

// The full path of a program found on PATH (as the system's shell would find it), "" when there is none.
std::string findOnPath(const std::string& program);

// The same with the folder list `path` given (a PATH value in the system's own form).
std::string findOnPath(const std::string& program, const std::string& path);

}  // namespace orv
