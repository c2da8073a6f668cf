// Plays the game without a person: starts the engine in the game folder, drives keys and mouse
// through xdotool along a fixed route (start screen, watch a mannequin, turn away, walk to the
// exit), takes screenshots of the window, and leaves them with the console log in an output
// folder. Exits with the engine's exit code.
//
// Usage: orv_autopilot <orv binary> <game folder> <output folder>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "Screenshot.h"
#include "XWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Pilot {
    fs::path out;
    fs::path consoleLog;
    unsigned long window = 0;
    Clock::time_point launched = Clock::now();
    std::ofstream journal;
    int shots = 0;

    double now() const { return std::chrono::duration<double>(Clock::now() - launched).count(); }

    void note(const std::string& what) {
        journal << std::fixed;
        journal.precision(2);
        journal << now() << " " << what << std::endl;
        std::cout << "[autopilot] " << what << std::endl;
    }

    void sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

    void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) note("command failed: " + command);
    }

    // XTEST releases a client's keys when it disconnects, so xdotool stays connected while a key is held.
    void hold(const std::string& key, double seconds) {
        note("hold " + key + " for " + std::to_string(seconds) + " s");
        run("xdotool keydown " + key + " sleep " + std::to_string(seconds) + " keyup " + key + " &");
    }

    // Turns in moves of at most 300 pixels with a pause after each: the game re-centres the locked
    // cursor once per frame, and moves that add up before a frame would run into the screen's edge.
    void turn(int dx) {
        note("turn " + std::to_string(dx));
        while (dx != 0) {
            int part = std::clamp(dx, -300, 300);
            run("xdotool mousemove_relative -- " + std::to_string(part) + " 0");
            dx -= part;
            sleep(0.4);
        }
    }

    void shot(const std::string& name) {
        orv::test::Screenshot picture = orv::test::grabWindow(window);
        char file[64];
        std::snprintf(file, sizeof file, "%02d-%s.png", ++shots, name.c_str());
        if (picture.empty() || !picture.save((out / file).string()))
            note("screenshot " + name + " failed: " + picture.error);
        else
            note("screenshot " + std::string(file));
    }

    // Waits until the console log holds a line containing `text`.
    bool waitFor(const std::string& text, double timeoutSeconds) {
        auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (Clock::now() < until) {
            std::ifstream in(consoleLog);
            std::stringstream all;
            all << in.rdbuf();
            if (all.str().find(text) != std::string::npos) return true;
            sleep(0.05);
        }
        note("timed out waiting for \"" + text + "\"");
        return false;
    }
};

pid_t launch(const fs::path& binary, const fs::path& folder, const fs::path& log) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        std::FILE* f = std::fopen(log.c_str(), "w");
        if (f == nullptr) _exit(127);
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the engine to end by itself; kills it after the timeout.
int finish(pid_t pid, double timeoutSeconds) {
    auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    while (Clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 124;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: orv_autopilot <orv binary> <game folder> <output folder>" << std::endl;
        return 2;
    }
    fs::path binary = fs::absolute(argv[1]), folder = fs::absolute(argv[2]), out = fs::absolute(argv[3]);
    fs::create_directories(out);

    Pilot pilot;
    pilot.out = out;
    pilot.consoleLog = out / "console.log";
    pilot.journal.open(out / "autopilot.log");
    pid_t engine = launch(binary, folder, pilot.consoleLog);
    pilot.note("engine started");

    pilot.window = orv::test::findWindow("orv", 30.0);
    if (pilot.window == 0) {
        pilot.note("the game window did not appear");
        return finish(engine, 1.0);
    }
    // Let the window take the focus, then follow the route.
    pilot.run("xdotool windowfocus --sync " + std::to_string(pilot.window) + " >/dev/null 2>&1");
    if (pilot.waitFor("[game] waiting for a key", 60.0)) {
        pilot.sleep(1.0);
        pilot.shot("start-screen");
        pilot.hold("space", 0.3);
        pilot.waitFor("[game] started", 10.0);
        pilot.sleep(1.0);
        pilot.shot("corridor");
        // Look at the east mannequin (about 32 degrees to the left) and hold it in the light.
        pilot.turn(-213);
        pilot.note("phase watching");
        pilot.sleep(3.0);
        pilot.shot("watching");
        // Turn away from it (180 degrees) and wait.
        pilot.note("phase away");
        pilot.turn(-1200);
        pilot.sleep(3.0);
        pilot.shot("looking-away");
        // Face north again and walk to the exit.
        pilot.turn(1413);
        pilot.note("phase walking");
        pilot.sleep(0.5);
        pilot.hold("w", 10.0);
        pilot.sleep(3.0);
        pilot.shot("walking");
        if (pilot.waitFor("[game] won", 12.0) || pilot.waitFor("[game] lost", 0.1)) {
            pilot.sleep(0.5);
            pilot.shot("end");
        }
    }
    int code = finish(engine, 30.0);
    pilot.note("engine ended with exit code " + std::to_string(code));
    std::cout << "Autopilot output (screenshots, console.log, autopilot.log): " << out.string() << std::endl;
    return code;
}
