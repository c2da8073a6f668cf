/*
 * Runs a program through the shell with a time limit and collects its exit code and output; it
 * also lets a test follow an output file while it grows. runOrv picks the engine and passes on to
 * runProgram, which blocks until the program ends. The wait functions poll the file, so the
 * program they watch must run elsewhere, such as on another thread.
 */
#include "EngineCommand.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace orv::test {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string engineBinary() {
    const char* other = std::getenv("ORV_ENGINE_UNDER_TEST");
    // An empty variable counts as unset.
    return other != nullptr && *other != '\0' ? other : ORV_BINARY;
}

bool underWine() { return engineBinary() != ORV_BINARY; }

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped quote
        // and reopens them: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

EngineRun runOrv(const std::string& workingDir, const std::string& args, const std::string& outputBase,
                 int timeoutSeconds, const std::string& environment) {
    return runProgram(engineBinary(), workingDir, args, outputBase, timeoutSeconds, environment);
}

EngineRun runProgram(const std::string& program, const std::string& workingDir, const std::string& args,
                     const std::string& outputBase, int timeoutSeconds, const std::string& environment) {
    // The redirections take effect after the cd, so outputBase should be absolute to name the same
    // files when they are read back below. The environment text goes in unquoted, so it can hold
    // several assignments.
    std::string command = "cd " + shellQuoted(workingDir) + " && " + environment + " timeout -k 5 " +
                          std::to_string(timeoutSeconds) + " " + shellQuoted(program) + " " + args + " >" +
                          shellQuoted(outputBase + ".out") + " 2>" + shellQuoted(outputBase + ".err") + " </dev/null";
    int status = std::system(command.c_str());
    EngineRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // timeout exits with 124 when the limit passes; 137 is 128 + 9, for a program that had to be
    // killed five seconds later.
    run.timedOut = run.exitCode == 124 || run.exitCode == 137;
    run.out = readText(outputBase + ".out");
    run.err = readText(outputBase + ".err");
    return run;
}

namespace {

size_t waitForMatch(const std::string& path, const std::string& text, bool wholeLine, size_t from, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (true) {
        std::string content = readText(path);
        // Only whole lines count: the writer may be in the middle of one.
        for (size_t pos = from; pos < content.size();) {
            size_t end = content.find('\n', pos);
            if (end == std::string::npos) break;
            // The length check keeps the match within this line. The returned position is the
            // start of the next line, ready to be passed as from.
            if (content.compare(pos, text.size(), text) == 0 && end - pos >= text.size() &&
                (!wholeLine || end - pos == text.size()))
                return end + 1;
            pos = end + 1;
        }
        // Checked after the scan, so even a zero timeout looks at the file once.
        if (std::chrono::steady_clock::now() > deadline) return std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

size_t waitForLine(const std::string& path, const std::string& line, size_t from, double timeoutSeconds) {
    return waitForMatch(path, line, true, from, timeoutSeconds);
}

size_t waitForLineStarting(const std::string& path, const std::string& prefix, size_t from, double timeoutSeconds) {
    return waitForMatch(path, prefix, false, from, timeoutSeconds);
}

}  // namespace orv::test
