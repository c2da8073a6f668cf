// The game played end to end by its autopilot, as `scripts/play.sh` does without a display: the
// start screen goes on a key, a mannequin held in the flashlight stays put while watched and moves
// once the player looks away, the exit wins, and the screenshots show a lit scene.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdio>
#include <sstream>

#include "GameFolder.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double t;
    double x, z;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "[mannequin] <name> t=<t> pos=<x>,<z> ..." lines of one mannequin.
std::vector<Sample> track(const std::string& log, const std::string& name) {
    std::vector<Sample> out;
    std::string prefix = "[mannequin] " + name + " ";
    std::istringstream in(log);
    std::string lineText;
    while (std::getline(in, lineText)) {
        if (lineText.rfind(prefix, 0) != 0) continue;
        Sample sample{};
        if (std::sscanf(lineText.c_str() + prefix.size(), "t=%lf pos=%lf,%lf", &sample.t, &sample.x, &sample.z) == 3)
            out.push_back(sample);
    }
    return out;
}

// Time of an autopilot journal entry ("<seconds> <what>").
double phaseTime(const std::string& journal, const std::string& what) {
    std::istringstream in(journal);
    std::string lineText;
    while (std::getline(in, lineText))
        if (lineText.find(what) != std::string::npos) return std::stod(lineText);
    return -1;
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

TEST(GamePlaythrough, AutopilotWinsAndMannequinsMoveOnlyUnwatched) {
    fs::path out = fs::temp_directory_path() / ("orv-autopilot-" + std::to_string(::getpid()));
    fs::remove_all(out);
    // Its own X server: other tests' windows must not take the keyboard focus from the game.
    std::string command = "env -u DISPLAY '" + orv::test::sourceDir() + "/scripts/with-display.sh' " + std::string("'") + ORV_AUTOPILOT + "' '" + ORV_BINARY + "' '" + orv::test::sourceDir() +
                          "/game' '" + out.string() + "' > '" + out.string() + ".txt' 2>&1";
    int status = std::system(command.c_str());
    std::string log = readAll(out / "console.log"), journal = readAll(out / "autopilot.log");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << journal;
    EXPECT_NE(log.find("[game] started"), std::string::npos) << journal;
    EXPECT_NE(log.find("[game] won"), std::string::npos) << journal;
    EXPECT_EQ(log.find("[game] lost"), std::string::npos);
    EXPECT_NE(log.find("[stats] "), std::string::npos);

    // The east mannequin: still while watched (after it has had time to freeze), moved after the
    // player turned away.
    double watch = phaseTime(journal, "phase watching"), away = phaseTime(journal, "phase away"),
           walk = phaseTime(journal, "phase walking");
    ASSERT_GT(watch, 0);
    ASSERT_GT(away, watch);
    auto east = track(log, "Mannequin East");
    std::vector<Sample> watched, afterAway;
    for (const Sample& s : east) {
        if (s.t > watch + 1.0 && s.t < away - 0.2) watched.push_back(s);
        if (s.t > away + 2.5 && s.t < walk) afterAway.push_back(s);
    }
    ASSERT_GE(watched.size(), 2u) << log;
    ASSERT_FALSE(afterAway.empty());
    for (const Sample& s : watched) {
        EXPECT_NEAR(s.x, watched.front().x, 0.02) << "t=" << s.t;
        EXPECT_NEAR(s.z, watched.front().z, 0.02) << "t=" << s.t;
    }
    double moved = std::hypot(afterAway.back().x - watched.back().x, afterAway.back().z - watched.back().z);
    EXPECT_GT(moved, 0.5) << "the mannequin must hunt once nobody watches it";

    // Every screenshot shows a lit scene, not a black or empty frame.
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        if (entry.path().extension() != ".png") continue;
        ++shots;
        double brightness = meanBrightness(entry.path());
        EXPECT_GT(brightness, 8.0) << entry.path();
    }
    EXPECT_GE(shots, 5);
    if (!HasFailure()) {
        fs::remove_all(out);
        fs::remove(out.string() + ".txt");
    }
}

}  // namespace
