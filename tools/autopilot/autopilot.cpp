// Plays the game without a person: starts the engine in the game folder, reads its console, and
// steers through the X server (XTEST keys and pointer moves) in a closed loop: every decision is
// taken from the game's latest "[pilot]" report (the player's place and view, the mannequins'
// places), never from a clock, so it plays the same at any frame rate. It takes screenshots of the
// window and leaves them with the console log and its own journal in the output folder. On the end
// screen it presses Esc, and exits with the engine's exit code.
//
// Usage: orv_autopilot [options] <orv binary> <game folder> <output folder>; the options are in
// Usage.cpp, which --help and the manual page orv_autopilot(1) are written from. With --route lose
// the game turns the view to the mannequin that caught the player (state "caught") before its end
// screen, so the last screenshot, taken on the end screen, shows it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Report.h"
#include "Screenshot.h"
#include "Steering.h"
#include "Usage.h"
#include "XInput.h"
#include "XWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace autopilot;

namespace {

constexpr double kDegreesPerPixel = 0.15;  // the player's mouse sensitivity
constexpr int kLargestMove = 250;          // pixels per move: stays inside the window at any frame rate
constexpr long kGameStepLimit = 120 * 90;  // fixed steps (90 s of game time) before giving up
constexpr double kSilenceLimit = 120;      // seconds without a console line: the engine hangs

// The console log, read as it grows.
class Console {
public:
    explicit Console(fs::path path) : _path(std::move(path)) {}

    // Complete lines written since the last call.
    std::vector<std::string> newLines() {
        std::vector<std::string> lines;
        std::ifstream in(_path, std::ios::binary);
        if (!in) return lines;
        in.seekg(_offset);
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        _offset += static_cast<std::streamoff>(chunk.size());
        _partial += chunk;
        std::size_t start = 0, end;
        while ((end = _partial.find('\n', start)) != std::string::npos) {
            lines.push_back(_partial.substr(start, end - start));
            start = end + 1;
        }
        _partial.erase(0, start);
        if (!lines.empty()) _lastLine = Clock::now();
        return lines;
    }
    double silentFor() const { return std::chrono::duration<double>(Clock::now() - _lastLine).count(); }

private:
    fs::path _path;
    std::streamoff _offset = 0;
    std::string _partial;
    Clock::time_point _lastLine = Clock::now();
};

struct Pilot {
    fs::path out;
    unsigned long window = 0;
    pid_t engine = 0;
    Clock::time_point launched = Clock::now();
    std::ofstream journal;
    int shots = 0;
    bool screenshots = true;
    XInput input;
    Keys held;

    double now() const { return std::chrono::duration<double>(Clock::now() - launched).count(); }

    void note(const std::string& what) {
        journal << std::fixed;
        journal.precision(2);
        journal << now() << " " << what << std::endl;
        std::cout << "[autopilot] " << what << std::endl;
    }

    void shot(const std::string& name) {
        if (!screenshots) return;
        orv::test::Screenshot picture = orv::test::grabWindow(window);
        char file[64];
        std::snprintf(file, sizeof file, "%02d-%s.png", ++shots, name.c_str());
        if (picture.empty() || !picture.save((out / file).string()))
            note("screenshot " + name + " failed: " + picture.error);
        else
            note("screenshot " + std::string(file));
    }

    void hold(const Keys& keys) {
        if (keys == held) return;
        const std::pair<bool Keys::*, const char*> all[] = {{&Keys::w, "w"}, {&Keys::a, "a"}, {&Keys::s, "s"}, {&Keys::d, "d"}};
        std::string shown;
        for (auto [member, name] : all) {
            if (keys.*member != held.*member) input.key(name, keys.*member);
            if (keys.*member) shown += name;
        }
        held = keys;
        note("keys " + (shown.empty() ? std::string("none") : shown));
    }

    bool engineRunning() {
        int status = 0;
        return waitpid(engine, &status, WNOHANG) == 0;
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
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return 0;  // already collected
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 124;
}

bool contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Reads the console until `done` says so for a line (true), the engine ends, or it falls silent.
template <class Done>
bool readUntil(Pilot& pilot, Console& console, Done done) {
    while (true) {
        for (const std::string& line : console.newLines())
            if (done(line)) return true;
        if (!pilot.engineRunning() || console.silentFor() > kSilenceLimit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct Options {
    Route route = Route::Win;
    int rounds = 1;         // rounds played; R on the end screen starts the next one
    bool pauseOnce = false; // pause with Esc early in the first round, then click back in
    bool screenshots = true;
};

// Presses a key or the left button and holds it until the console shows `until` in a line.
template <class Until>
bool pressUntil(Pilot& pilot, Console& console, const std::string& key, Until until) {
    if (key == "button1")
        pilot.input.button(1, true);
    else
        pilot.input.key(key, true);
    bool seen = readUntil(pilot, console, until);
    if (key == "button1")
        pilot.input.button(1, false);
    else
        pilot.input.key(key, false);
    return seen;
}

// Waits for `count` reports of the given state (two mean a frame of that screen has been shown).
bool awaitReports(Pilot& pilot, Console& console, const std::string& state, int count) {
    int seen = 0;
    return readUntil(pilot, console, [&](const std::string& line) {
        if (auto r = parseReport(line); r && r->state == state) ++seen;
        return seen >= count;
    });
}

// Plays one round from its first playing report to its outcome ("won", "lost", or empty when
// the engine ended, fell silent or the round ran out of game time).
std::string playRound(Pilot& pilot, Console& console, const Options& options, Vec2 exit, int round, bool pause) {
    Steering steering(options.route, exit);
    std::string outcome;
    long firstStep = -1, lastStep = 0;
    int reportsSinceMove = 2;
    int playingReports = 0;
    bool shotTurned = false, shotNearExit = false;
    Vec2 startLook{0, 1};
    std::string suffix = round > 1 ? "-round" + std::to_string(round) : "";
    while (outcome.empty()) {
        std::optional<Report> latest;
        for (const std::string& line : console.newLines()) {
            if (contains(line, "[game] won")) outcome = "won";
            if (contains(line, "[game] lost")) outcome = "lost";
            if (auto r = parseReport(line)) {
                latest = r;
                ++reportsSinceMove;
            }
        }
        if (!outcome.empty()) break;
        if (!latest) {
            if (!pilot.engineRunning() || console.silentFor() > kSilenceLimit) {
                pilot.note("the engine ended or fell silent while playing");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const Report& report = *latest;
        lastStep = report.step;
        if (report.state != "playing") {
            pilot.hold(Keys{});
            continue;
        }
        if (firstStep < 0) {
            firstStep = report.step;
            startLook = report.look;
        }
        if (report.step - firstStep > kGameStepLimit) {
            pilot.note("no outcome after " + std::to_string(kGameStepLimit) + " fixed steps");
            break;
        }
        if (++playingReports == 3) pilot.shot("playing" + suffix);
        if (pause && playingReports == 5) {
            // Esc pauses; a click into the window goes on.
            pause = false;
            pilot.hold(Keys{});
            pilot.note("phase pause");
            pressUntil(pilot, console, "Escape", [](const std::string& line) { return contains(line, "state=paused"); });
            awaitReports(pilot, console, "paused", 2);
            pilot.shot("paused");
            pressUntil(pilot, console, "button1", [](const std::string& line) { return contains(line, "state=playing"); });
            pilot.note("phase playing again");
            reportsSinceMove = 0;
            continue;
        }

        Decision decision = steering.decide(report);
        pilot.hold(decision.keys);
        if (reportsSinceMove >= 2 && std::fabs(decision.turn) > 1.5) {
            int dx = static_cast<int>(std::lround(-decision.turn / kDegreesPerPixel));
            dx = std::clamp(dx, -kLargestMove, kLargestMove);
            pilot.input.move(dx, 0);
            reportsSinceMove = 0;
            char text[160];
            std::snprintf(text, sizeof text, "step %ld at %.2f,%.2f: turn %.1f (move %d)", report.step, report.position.x,
                          report.position.z, decision.turn, dx);
            pilot.note(text);
        }
        double turnedFromStart = std::fabs(wrapDegrees(yawOf(report.look) - yawOf(startLook)));
        if (!shotTurned && turnedFromStart > 60 && std::fabs(decision.turn) < 10) {
            shotTurned = true;
            pilot.shot((options.route == Route::Win ? "watching" : "back-turned") + suffix);
        }
        if (!shotNearExit && std::hypot(exit.x - report.position.x, exit.z - report.position.z) < 6) {
            shotNearExit = true;
            pilot.shot("near-exit" + suffix);
        }
    }
    pilot.hold(Keys{});
    pilot.note("outcome " + (outcome.empty() ? std::string("none") : outcome) + " at step " + std::to_string(lastStep));
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usageText();
        return 0;
    }
    while (!args.empty() && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--route" && args.size() > 1 && (args[1] == "win" || args[1] == "lose")) {
            options.route = args[1] == "lose" ? Route::Lose : Route::Win;
            args.erase(args.begin(), args.begin() + 2);
        } else if (args[0] == "--rounds" && args.size() > 1 && std::atoi(args[1].c_str()) >= 1) {
            options.rounds = std::atoi(args[1].c_str());
            args.erase(args.begin(), args.begin() + 2);
        } else if (args[0] == "--pause-once") {
            options.pauseOnce = true;
            args.erase(args.begin());
        } else if (args[0] == "--no-screenshots") {
            options.screenshots = false;
            args.erase(args.begin());
        } else {
            args.clear();
        }
    }
    if (args.size() != 3) {
        std::cerr << usageText();
        return 2;
    }
    fs::path binary = fs::absolute(args[0]), folder = fs::absolute(args[1]), out = fs::absolute(args[2]);
    fs::create_directories(out);

    Pilot pilot;
    pilot.out = out;
    pilot.screenshots = options.screenshots;
    pilot.journal.open(out / "autopilot.log");
    if (!pilot.input.ok()) {
        std::cerr << "orv_autopilot: no X display" << std::endl;
        return 2;
    }
    Console console(out / "console.log");
    pilot.engine = launch(binary, folder, out / "console.log");
    pilot.note(std::string("engine started, route ") + (options.route == Route::Win ? "win" : "lose"));

    pilot.window = orv::test::findWindow("orv", 60.0);
    if (pilot.window == 0) {
        pilot.note("the game window did not appear");
        return finish(pilot.engine, 1.0);
    }
    pilot.input.focus(pilot.window);

    // The start screen: two title reports mean a frame with its text has been shown.
    std::optional<Vec2> exit;
    int titleReports = 0;
    bool onTitle = readUntil(pilot, console, [&](const std::string& line) {
        if (auto e = parseExit(line)) exit = e;
        if (auto r = parseReport(line); r && r->state == "title") ++titleReports;
        return titleReports >= 2;
    });
    if (!onTitle || !exit) {
        pilot.note("the start screen did not come");
        return finish(pilot.engine, 1.0);
    }
    pilot.shot("start-screen");
    bool playing = pressUntil(pilot, console, "space", [](const std::string& line) { return contains(line, "[game] started"); });

    bool ended = false;
    for (int round = 1; playing && round <= options.rounds; ++round) {
        pilot.note("phase playing round " + std::to_string(round));
        std::string outcome = playRound(pilot, console, options, *exit, round, options.pauseOnce && round == 1);
        if (outcome.empty()) break;
        awaitReports(pilot, console, "ended", 2);
        pilot.shot(round > 1 ? "end-round" + std::to_string(round) : "end");
        if (round < options.rounds) {
            // R plays again: the level is built anew and the next round starts at once.
            playing = pressUntil(pilot, console, "r", [](const std::string& line) { return contains(line, "[game] started"); });
        } else {
            pressUntil(pilot, console, "Escape", [](const std::string& line) { return contains(line, "[game] over"); });
            ended = true;
        }
    }
    int code = finish(pilot.engine, ended ? 60.0 : 1.0);
    pilot.note("engine ended with exit code " + std::to_string(code));
    std::cout << "Autopilot output (screenshots, console.log, autopilot.log): " << out.string() << std::endl;
    return code;
}
