#include "PrivateDisplay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace orv::test {

PrivateDisplay::PrivateDisplay(const std::string& screen, const std::vector<std::string>& arguments) {
    // Xvfb chooses a free display number itself and writes it to the pipe
    // once it accepts clients: two tests starting at once can never pick the same number. It never
    // resets when its last client leaves (a client connecting during a reset would be refused).
    int fds[2];
    if (pipe(fds) != 0) return;
    // The arguments are made before fork: the child only execs.
    std::string fd = std::to_string(fds[1]);
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                     "-nolisten", "tcp", "-noreset"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        execvp("Xvfb", const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty() && waitpid(pid, nullptr, WNOHANG) == 0) {
        _pid = pid;
        _name = ":" + number;
    } else {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

PrivateDisplay::~PrivateDisplay() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
}

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace orv::test
