// The game played end to end by its autopilot, as `scripts/play.sh` does without a display, on
// its own X server: the win route (watch the mannequins, walk to the exit) wins, the lose route
// (turn the back on them) loses, and the win route wins as well when the game draws many times
// faster (a small window). The game's reports show that nothing moves before the start key or
// while paused, the mannequins hunt once it is pressed, R plays again, and the screenshots show a
// lit scene. When a mannequin catches the player, the view turns to it while nothing moves, a
// sting sounds (recorded through OpenAL Soft's wave-file backend), and the lose route's last
// screenshot shows the mannequin lit in the middle of the view.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolder.h"
#include "EngineCommand.h"
#include "audio_recording.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool hasLine(const std::string& log, const std::string& line) {
    std::istringstream in(log);
    std::string current;
    while (std::getline(in, current))
        if (current == line) return true;
    return false;
}

// One "[pilot]" report: state, player and mannequin places.
struct Report {
    long step = 0;  // fixed steps since the game script started
    std::string state;
    double x = 0, z = 0;
    double fx = 0, fz = 0;           // the view's horizontal direction
    std::vector<double> mannequins;  // x, z pairs
};

std::vector<Report> reports(const std::string& log) {
    std::vector<Report> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("[pilot] step=", 0) != 0) continue;
        Report r;
        char state[32] = {0};
        int used = 0;
        if (std::sscanf(line.c_str(), "[pilot] step=%ld state=%31s pos=%lf,%lf look=%lf,%lf mannequins=%n", &r.step, state,
                        &r.x, &r.z, &r.fx, &r.fz, &used) != 6 || used == 0)
            continue;
        r.state = state;
        std::istringstream places(line.substr(static_cast<std::size_t>(used)));
        std::string place;
        while (std::getline(places, place, ';')) {
            double mx = 0, mz = 0;
            if (std::sscanf(place.c_str(), "%lf,%lf", &mx, &mz) == 2) {
                r.mannequins.push_back(mx);
                r.mannequins.push_back(mz);
            }
        }
        out.push_back(r);
    }
    return out;
}

double meanBrightness(const fs::path& png) {
    sf::Image image;
    if (!image.loadFromFile(png.string())) return -1;
    double sum = 0;
    auto size = image.getSize();
    for (unsigned y = 0; y < size.y; y += 4)
        for (unsigned x = 0; x < size.x; x += 4) {
            sf::Color c = image.getPixel(x, y);
            sum += (c.r + c.g + c.b) / 3.0;
        }
    return sum / ((size.x / 4) * (size.y / 4));
}

// The share of the middle of a screenshot (the middle half across, the middle 80 % down) that
// shows lit mannequin plastic: pale and warm (red well above blue), which neither the end texts
// (white with a blue outline), the dim walls and floors nor the green marks are.
double mannequinShare(const fs::path& png) {
    sf::Image image;
    if (!image.loadFromFile(png.string())) return -1;
    auto size = image.getSize();
    int lit = 0, all = 0;
    for (unsigned y = size.y / 10; y < size.y * 9 / 10; y += 2)
        for (unsigned x = size.x / 4; x < size.x * 3 / 4; x += 2) {
            sf::Color c = image.getPixel(x, y);
            ++all;
            if ((c.r + c.g + c.b) / 3 > 115 && c.r >= c.b + 15 && c.g >= c.b) ++lit;
        }
    return all > 0 ? double(lit) / all : 0;
}

// The screenshot whose name ends in "-<name>.png".
fs::path shotNamed(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string file = entry.path().filename().string();
        std::string tail = "-" + name + ".png";
        if (file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0) return entry.path();
    }
    return {};
}

// Every caught moment in the reports: from the touch to the end screen, 120 fixed steps later,
// nothing moves but the view, which ends facing the nearest mannequin (the one that caught the
// player) and stays so.
// Counts the moments into `moments`.
void checkCaughtMoments(const std::vector<Report>& all, int& moments) {
    moments = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].state != "caught" || (i > 0 && all[i - 1].state == "caught")) continue;
        ++moments;
        EXPECT_EQ(all[i - 1].state, "playing") << "the moment follows play";
        std::size_t end = i;
        while (end < all.size() && all[end].state == "caught") ++end;
        ASSERT_LT(end, all.size()) << "no end screen after the caught moment";
        EXPECT_EQ(all[end].state, "ended");
        const Report& first = all[i];
        // The moment lasts 1 s of game time, 120 fixed steps, at any frame rate. A report comes at
        // the end of the frame of each change of state, and a frame runs at most 24 fixed steps
        // (its time is capped at 0.2 s), so the reports' steps may differ by up to 23 more or less.
        EXPECT_NEAR(all[end].step - first.step, 120, 23) << "the caught moment's length in fixed steps";
        ASSERT_GE(first.mannequins.size(), 2u);
        for (std::size_t j = i; j <= end; ++j) {
            EXPECT_NEAR(all[j].x, first.x, 0.02) << "the player moved while caught";
            EXPECT_NEAR(all[j].z, first.z, 0.02) << "the player moved while caught";
            ASSERT_EQ(all[j].mannequins.size(), first.mannequins.size());
            for (std::size_t k = 0; k < first.mannequins.size(); ++k)
                EXPECT_NEAR(all[j].mannequins[k], first.mannequins[k], 0.02) << "a mannequin moved after the catch";
        }
        double nearest = 1e9, mx = 0, mz = 0;
        for (std::size_t k = 0; k + 1 < first.mannequins.size(); k += 2) {
            double d = std::hypot(first.mannequins[k] - first.x, first.mannequins[k + 1] - first.z);
            if (d < nearest) nearest = d, mx = first.mannequins[k], mz = first.mannequins[k + 1];
        }
        EXPECT_LT(nearest, 1.5) << "the catching mannequin touches the player";
        const double towards = std::atan2(mx - first.x, mz - first.z);
        for (const Report* r : {&all[end - 1], &all[end]}) {
            double off = std::remainder(std::atan2(r->fx, r->fz) - towards, 2 * M_PI) * 180 / M_PI;
            EXPECT_LT(std::fabs(off), 5.0) << "the view faces the mannequin when the end text shows (state " << r->state
                                           << ")";
        }
    }
}

int caughtMoments(const std::vector<Report>& all) {
    int moments = 0;
    checkCaughtMoments(all, moments);
    return moments;
}

// A game folder that is the game's own except for its settings: the window's size.
class SizedGame {
public:
    SizedGame(int width, int height) {
        std::string tmpl = (fs::temp_directory_path() / "orv-sized-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        _path = tmpl;
        fs::path game = fs::path(orv::test::sourceDir()) / "game";
        for (const char* folder : {"meshes", "textures", "sounds", "shaders", "fonts"})
            fs::create_directory_symlink(game / folder, _path / folder);
        fs::create_directories(_path / "lua");
        fs::create_directory_symlink(game / "lua" / "components", _path / "lua" / "components");
        fs::create_symlink(game / "lua" / "scene.lua", _path / "lua" / "scene.lua");
        fs::create_symlink(game / "lua" / "level.lua", _path / "lua" / "level.lua");
        std::string settings = readAll(game / "lua" / "settings.lua");
        std::ofstream(_path / "lua" / "settings.lua")
            << settings << "width = " << width << "\nheight = " << height << "\n";
    }
    ~SizedGame() { fs::remove_all(_path); }
    const fs::path& path() const { return _path; }

    // Every mannequin pose file is the given pose's: whichever pose a mannequin takes, it is that.
    void everyPoseIs(int pose) {
        fs::path meshes = fs::path(orv::test::sourceDir()) / "game" / "meshes";
        fs::remove(_path / "meshes");
        fs::create_directories(_path / "meshes" / "Mannequin");
        for (const auto& entry : fs::directory_iterator(meshes))
            if (entry.path().filename() != "Mannequin")
                fs::create_symlink(entry.path(), _path / "meshes" / entry.path().filename());
        const std::string chosen = "Mannequin_" + std::to_string(pose) + ".obj";
        for (const auto& entry : fs::directory_iterator(meshes / "Mannequin")) {
            const std::string name = entry.path().filename().string();
            const bool poseFile = name.rfind("Mannequin_", 0) == 0 && entry.path().extension() == ".obj";
            fs::create_symlink(poseFile ? meshes / "Mannequin" / chosen : entry.path(), _path / "meshes" / "Mannequin" / name);
        }
    }

private:
    fs::path _path;
};

struct Play {
    int exitCode = -1;
    std::string console, journal;
    fs::path out;
};

// Runs the autopilot on its own X server; its output stays in `out` when the test fails.
// `env` is given to env(1) for the autopilot and the engine it starts ("-u NAME", "NAME=value").
Play play(const std::string& route, const fs::path& gameFolder, const std::string& name, const std::string& extra = "",
          const std::string& env = "") {
    Play p;
    p.out = fs::temp_directory_path() / ("orv-autopilot-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p.out);
    std::string command = "env -u DISPLAY " + env + " '" + orv::test::sourceDir() + "/scripts/with-display.sh' '" + ORV_AUTOPILOT +
                          "' --route " + route + " " + extra + " '" + orv::test::engineBinary() + "' '" + gameFolder.string() + "' '" + p.out.string() +
                          "' > '" + p.out.string() + ".txt' 2>&1";
    int status = std::system(command.c_str());
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    p.console = readAll(p.out / "console.log");
    p.journal = readAll(p.out / "autopilot.log");
    return p;
}

void cleanUp(const Play& p, bool failed) {
    if (failed) return;
    fs::remove_all(p.out);
    fs::remove(p.out.string() + ".txt");
}

// Checks shared by every run: the game started and ended on the given outcome, then quit on Esc;
// before the start key nothing moved. The lose route also shows a mannequin that came for the
// player (a watched one may hardly move at all).
void expectOutcome(const Play& p, const std::string& outcome, const std::string& other) {
    EXPECT_EQ(p.exitCode, 0) << p.journal;
    EXPECT_TRUE(hasLine(p.console, "[game] started")) << p.journal;
    EXPECT_TRUE(hasLine(p.console, "[game] " + outcome)) << p.journal;
    EXPECT_FALSE(hasLine(p.console, "[game] " + other)) << p.journal;
    EXPECT_TRUE(hasLine(p.console, "[game] over")) << p.journal;
    EXPECT_NE(p.console.find("[stats] "), std::string::npos);
    EXPECT_EQ(p.console.find("Lua error"), std::string::npos);

    std::vector<Report> all = reports(p.console);
    std::vector<Report> title, playing;
    for (const Report& r : all) {
        if (r.state == "title") title.push_back(r);
        if (r.state == "playing") playing.push_back(r);
    }
    ASSERT_GE(title.size(), 2u) << "the start screen is reported while it waits";
    ASSERT_FALSE(playing.empty());
    for (const Report& r : title) {
        EXPECT_EQ(r.x, title.front().x);
        EXPECT_EQ(r.z, title.front().z);
        EXPECT_EQ(r.mannequins, title.front().mannequins) << "a mannequin moved before the start key";
    }
    // The first report of play comes from the frame of the start key: still nothing has moved.
    ASSERT_EQ(playing.front().mannequins.size(), title.front().mannequins.size());
    for (std::size_t i = 0; i < title.front().mannequins.size(); ++i)
        EXPECT_NEAR(playing.front().mannequins[i], title.front().mannequins[i], 0.05) << "a mannequin moved at the start";
    double hunted = 0;
    const Report& last = playing.back();
    ASSERT_EQ(last.mannequins.size(), title.front().mannequins.size());
    for (std::size_t i = 0; i + 1 < last.mannequins.size(); i += 2)
        hunted = std::max(hunted, std::hypot(last.mannequins[i] - title.front().mannequins[i],
                                             last.mannequins[i + 1] - title.front().mannequins[i + 1]));
    if (outcome == "lost") {
        EXPECT_GT(hunted, 2.0) << "a mannequin hunts the player once the game has started";
        EXPECT_EQ(caughtMoments(all), 1) << p.journal;
    } else {
        EXPECT_EQ(caughtMoments(all), 0) << p.journal;
    }

    // Every screenshot shows a lit scene, not a black or empty frame.
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(p.out)) {
        if (entry.path().extension() != ".png") continue;
        ++shots;
        EXPECT_GT(meanBrightness(entry.path()), 8.0) << entry.path();
    }
    EXPECT_GE(shots, 4);
}

TEST(GamePlaythrough, WinRouteWatchesTheMannequinsAndReachesTheExit) {
    Play p = play("win", fs::path(orv::test::sourceDir()) / "game", "win");
    expectOutcome(p, "won", "lost");
    cleanUp(p, HasFailure());
}

// The lose route, its sound recorded by OpenAL Soft's wave-file backend as it plays.
TEST(GamePlaythrough, LoseRouteTurnsItsBackAndIsCaught) {
    fs::path sound = fs::temp_directory_path() / ("orv-lose-sound-" + std::to_string(::getpid()));
    fs::create_directories(sound);
    std::ofstream(sound / "alsoft.conf") << "[general]\ndrivers = wave\nsample-type = int16\n[wave]\nfile = "
                                         << (sound / "mix.wav").string() << "\n";
    Play p = play("lose", fs::path(orv::test::sourceDir()) / "game", "lose", "",
                  "-u ALSOFT_DRIVERS ALSOFT_CONF='" + (sound / "alsoft.conf").string() + "'");
    expectOutcome(p, "lost", "won");
    // The sound is checked where the wave-file backend records it whole: the Windows build's
    // OpenAL Soft (1.24, under Wine) leaves the file with a second header after an empty first
    // one, which says nothing of what a player hears.
    if (!orv::test::underWine()) {
        // The catch sounds its sting: the music stops, and for 0.5 to 1 s the mix is dominated by
        // high, clashing tones (several thousand zero crossings a second), which nothing else in the
        // round has: the drone, the steps and the mannequin's scrape are low, the lose sound's noise
        // hit is short.
        orv::test::Recording mix = orv::test::readWav((sound / "mix.wav").string());
        ASSERT_GT(mix.seconds(), 2.0) << "no recording";
        double longest = 0, run = 0, before = 0;
        for (double t = 0; t + 0.02 <= mix.seconds(); t += 0.02) {
            bool high = mix.rmsBoth(t, t + 0.02) > 0.01 && mix.crossingRate(t, t + 0.02) > 2000;
            run = high ? run + 0.02 : 0;
            if (run > longest) longest = run, before = t + 0.02 - run;
        }
        EXPECT_GT(longest, 0.5) << "no sting at the catch";
        EXPECT_LT(longest, 1.0);
        EXPECT_GT(mix.rmsBoth(0, before), 0.01) << "the round before the catch is heard";
    }
    if (!HasFailure()) fs::remove_all(sound);
    // The last screenshot, on the end screen, shows the mannequin lit in the middle of the view;
    // the one taken with the back turned to the mannequins, from the same spot, shows little of it.
    fs::path end = shotNamed(p.out, "end"), turned = shotNamed(p.out, "back-turned");
    ASSERT_FALSE(end.empty()) << p.journal;
    ASSERT_FALSE(turned.empty()) << p.journal;
    double caught = mannequinShare(end), away = mannequinShare(turned);
    // Measured: 0.04 to 0.23 of the middle caught (a crouching, thin-limbed pose covers least),
    // under 0.003 with the back turned.
    EXPECT_GT(caught, 0.02) << end;
    EXPECT_GT(caught, 10 * away) << end << " against " << turned;
    std::cout << "[ measure  ] mannequin share " << caught << " caught, " << away << " back turned" << std::endl;
    cleanUp(p, HasFailure());
}

// The lowest pose, crawling (its top no higher than a standing pose's waist), is seen in the
// middle of the caught moment's view as well: the view aims at the pose the mannequin is in.
TEST(GamePlaythrough, ACrawlingMannequinIsSeenWhenItCatches) {
    SizedGame game(1280, 720);
    game.everyPoseIs(10);
    Play p = play("lose", game.path(), "crawling");
    expectOutcome(p, "lost", "won");
    fs::path end = shotNamed(p.out, "end");
    ASSERT_FALSE(end.empty()) << p.journal;
    const double caught = mannequinShare(end);
    // Measured 0.042 in every run; aimed at a standing pose's chest, the view showed only its
    // head at the bottom edge: 0.013.
    EXPECT_GT(caught, 0.025) << end;
    std::cout << "[ measure  ] crawling mannequin share " << caught << std::endl;
    cleanUp(p, HasFailure());
}

// A window of a sixteenth of the pixels draws many times faster: the closed loop wins as well.
TEST(GamePlaythrough, WinRouteWinsAtAHighFrameRate) {
    SizedGame small(320, 180);
    Play p = play("win", small.path(), "fast");
    expectOutcome(p, "won", "lost");
    cleanUp(p, HasFailure());
}

int countLines(const std::string& log, const std::string& line) {
    int n = 0;
    std::istringstream in(log);
    std::string current;
    while (std::getline(in, current))
        if (current == line) ++n;
    return n;
}

// Esc pauses the hunt until a click, and R on the end screen plays again in a new level.
TEST(GamePlaythrough, PausesOnEscAndPlaysAgainOnR) {
    SizedGame small(320, 180);
    Play p = play("lose", small.path(), "rounds", "--rounds 2 --pause-once");
    EXPECT_EQ(p.exitCode, 0) << p.journal;
    EXPECT_EQ(countLines(p.console, "[game] started"), 2) << p.journal;
    EXPECT_EQ(countLines(p.console, "[game] lost"), 2) << p.journal;
    EXPECT_EQ(countLines(p.console, "[game] over"), 1) << p.journal;

    std::vector<Report> all = reports(p.console);
    std::vector<Report> paused;
    for (const Report& r : all)
        if (r.state == "paused") paused.push_back(r);
    ASSERT_GE(paused.size(), 2u) << p.journal;
    for (const Report& r : paused) {
        EXPECT_EQ(r.x, paused.front().x);
        EXPECT_EQ(r.z, paused.front().z);
        EXPECT_EQ(r.mannequins, paused.front().mannequins) << "a mannequin moved while the game was paused";
    }
    // The second round starts where the first did, with the mannequins back in their rooms.
    std::vector<Report> firstPlaying;
    std::string previous;
    for (const Report& r : all) {
        if (r.state == "playing" && previous != "playing" && previous != "paused") firstPlaying.push_back(r);
        previous = r.state;
    }
    ASSERT_EQ(firstPlaying.size(), 2u);
    // Each loss has its caught moment, at this high frame rate as well.
    EXPECT_EQ(caughtMoments(all), 2);
    EXPECT_NEAR(firstPlaying[1].x, firstPlaying[0].x, 0.05);
    EXPECT_NEAR(firstPlaying[1].z, firstPlaying[0].z, 0.05);
    ASSERT_EQ(firstPlaying[1].mannequins.size(), firstPlaying[0].mannequins.size());
    for (std::size_t i = 0; i < firstPlaying[0].mannequins.size(); ++i)
        EXPECT_NEAR(firstPlaying[1].mannequins[i], firstPlaying[0].mannequins[i], 0.05);
    cleanUp(p, HasFailure());
}

}  // namespace
