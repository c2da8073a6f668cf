// The game played end to end by its autopilot, as `scripts/play.sh` does without a display, on
// its own X server: the win route (watch the mannequins, walk to the exit) wins, the lose route
// (turn the back on them) loses, and the win route wins as well when the game draws many times
// faster (a small window). The game's reports show that nothing moves before the start key or
// while paused, the mannequins hunt once it is pressed, R plays again, and the screenshots show a
// lit scene.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameFolder.h"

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
    std::string state;
    double x = 0, z = 0;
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
        long step = 0;
        double fx = 0, fz = 0;
        if (std::sscanf(line.c_str(), "[pilot] step=%ld state=%31s pos=%lf,%lf look=%lf,%lf mannequins=%n", &step, state,
                        &r.x, &r.z, &fx, &fz, &used) != 6 || used == 0)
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

private:
    fs::path _path;
};

struct Play {
    int exitCode = -1;
    std::string console, journal;
    fs::path out;
};

// Runs the autopilot on its own X server; its output stays in `out` when the test fails.
Play play(const std::string& route, const fs::path& gameFolder, const std::string& name, const std::string& extra = "") {
    Play p;
    p.out = fs::temp_directory_path() / ("orv-autopilot-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p.out);
    std::string command = "env -u DISPLAY '" + orv::test::sourceDir() + "/scripts/with-display.sh' '" + ORV_AUTOPILOT +
                          "' --route " + route + " " + extra + " '" + ORV_BINARY + "' '" + gameFolder.string() + "' '" + p.out.string() +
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

TEST(GamePlaythrough, LoseRouteTurnsItsBackAndIsCaught) {
    Play p = play("lose", fs::path(orv::test::sourceDir()) / "game", "lose");
    expectOutcome(p, "lost", "won");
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
    EXPECT_NEAR(firstPlaying[1].x, firstPlaying[0].x, 0.05);
    EXPECT_NEAR(firstPlaying[1].z, firstPlaying[0].z, 0.05);
    ASSERT_EQ(firstPlaying[1].mannequins.size(), firstPlaying[0].mannequins.size());
    for (std::size_t i = 0; i < firstPlaying[0].mannequins.size(); ++i)
        EXPECT_NEAR(firstPlaying[1].mannequins[i], firstPlaying[0].mannequins[i], 0.05);
    cleanUp(p, HasFailure());
}

}  // namespace
