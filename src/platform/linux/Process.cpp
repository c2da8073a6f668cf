#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <filesystem>

#include "platform/StopSignals.h"

namespace orv {

namespace {

// Reads both pipes until the child has closed them, so neither can fill and block the child. A
// stop asked of the tool (Ctrl+C, SIGTERM) ends the child too, so the tool can clean up at once.
void drain(pid_t child, int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    int waitedAfterStop = -1;  // polls (each at most a tenth of a second) since the child was told to stop
    while (open > 0) {
        if (waitedAfterStop < 0 && StopRequest::signal() != 0) {
            kill(child, SIGTERM);
            waitedAfterStop = 0;
        }
        // A program of its own children may leave them holding the pipes: after a stop, two
        // seconds at most are spent on output nobody will read.
        if (waitedAfterStop >= 0 && ++waitedAfterStop > 20) {
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, 2, 100) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
}

}  // namespace

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    return findOnPath(program, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
}

std::string findOnPath(const std::string& program, const std::string& dirs) {
    // As execvp and the shell look: a name with a "/" is not looked up; an empty entry of the
    // list is the working directory.
    std::error_code ec;
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, ec)) return candidate;
        start = end + 1;
    }
    return "";
}

CommandResult runExternal(const std::vector<std::string>& argv, const std::string& workingDir) {
    CommandResult result;
    if (argv.empty()) return result;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        return result;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        int nullFd = open("/dev/null", O_RDONLY);
        if (nullFd >= 0) dup2(nullFd, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    drain(pid, outPipe[0], errPipe[0], result.out, result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // execvp failing in the child shows as 127 with nothing written.
    result.started = !(result.exitCode == 127 && result.out.empty() && result.err.empty());
    return result;
}

}  // namespace orv
