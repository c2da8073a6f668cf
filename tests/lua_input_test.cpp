// Keyboard and mouse through the real window: xdotool presses keys and moves the mouse on a
// display of the test's own (so no other test's window sees the keys), a script logs what the
// key and mouse functions return in every fixed step and frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "GameFolder.h"
#include "PrivateDisplay.h"

using orv::test::GameFolder;
using orv::test::capture;
using orv::test::PrivateDisplay;

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string slurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The script reads the phase the test has reached from the file "phase" and prints it with every
// line, so the log can be read against what the test did.
const char* kInputScript = R"LUA(
local fixed = 0
local function phase()
  local f = io.open("phase") if not f then return "none" end
  local p = f:read("l") f:close() return p or "none"
end
local function b(v) return v and "1" or "0" end
function fixedupdate()
  fixed = fixed + 1
  print(table.concat({"F", fixed, phase(), b(keys.pressed(keys.W)), b(keys.down(keys.W)), b(keys.up(keys.W)),
    b(keys.pressed(101)), b(keys.down(101)), b(keys.up(101)), b(keys.anyPressed()), b(keys.anyDown()),
    b(keys.anyUp()), b(mouse.buttonPressed(0)), b(mouse.buttonDown(0)), b(mouse.buttonPressed(1))}, " "))
end
function update()
  local p = phase()
  local x, y = mouse.position()
  local dx, dy = mouse.delta()
  print(table.concat({"U", fixed, p, b(keys.down(keys.W)), b(mouse.moved()), dx, dy, x - dx, y - dy}, " "))
  if p == "done" then util.exitGame() end
end
)LUA";

struct Line {
    std::string kind, phase;
    int step = 0;
    std::vector<std::string> values;
};

std::vector<Line> parseLog(const std::string& out) {
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        if (text.rfind("F ", 0) != 0 && text.rfind("U ", 0) != 0) continue;
        std::istringstream fields(text);
        Line line;
        fields >> line.kind >> line.step >> line.phase;
        std::string v;
        while (fields >> v) line.values.push_back(v);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(LuaInput, KeysMouseFocusAndLock) {
    PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << "could not start Xvfb";
    GameFolder game;
    game.scene(R"LUA(
function init() local o = gameObject.new(); o:setName("Input"); o:addComponent("lua", "input.lua") end
)LUA");
    game.component("input.lua", kInputScript);

    const std::string env = "DISPLAY=" + display.name() + " ";
    const std::string phaseFile = game.path() + "/phase";
    auto setPhase = [&](const char* phase) {
        std::ofstream(phaseFile + ".tmp") << phase << "\n";
        std::filesystem::rename(phaseFile + ".tmp", phaseFile);
    };
    std::string centre;
    std::thread driver([&] {
        std::string window = capture(env + "timeout 15 xdotool search --sync --name orvtest | head -1");
        std::string root = capture(env + "xdotool search --maxdepth 0 --name '' | head -1");
        if (window.empty()) return setPhase("done");
        // The script reports every fixed step: the keys are pressed only once it runs (a window
        // can exist a long while before the scene has started on a busy machine).
        const std::string out = game.liveOutputPath();
        for (int i = 0; i < 1500 && slurpFile(out).find("\nF ") == std::string::npos; ++i) pause(10);
        setPhase("idle");
        pause(150);
        std::system((env + "xdotool keydown w").c_str());
        pause(100);
        setPhase("held");
        pause(250);
        std::system((env + "xdotool keyup w").c_str());
        pause(100);
        setPhase("released");
        pause(150);
        std::system((env + "xdotool mousedown 1").c_str());
        pause(100);
        setPhase("button");
        pause(100);
        std::system((env + "xdotool mouseup 1").c_str());
        pause(100);
        // Locked: the cursor sits at the centre; a move is read once as the offset from it.
        centre = capture(env + "xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\\1 \\2/'");
        int cx = 0, cy = 0;
        std::istringstream(centre) >> cx >> cy;
        setPhase("mouse");
        // A move that lands between the engine's read of the cursor and its re-centring in the
        // same frame is undone unseen; a few moves make sure one is read.
        // Each move is followed until the engine has put the cursor back (it re-centres in every
        // frame while locked), however long the frame takes.
        const std::string where = env + "xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\\1 \\2/'";
        for (int i = 0; i < 3; ++i) {
            std::system((env + "xdotool mousemove " + std::to_string(cx + 40) + " " + std::to_string(cy + 25)).c_str());
            for (int wait = 0; wait < 300 && capture(where) != centre; ++wait) pause(10);
        }
        // Focus loss freezes the state: a key released meanwhile still reads as held.
        std::system((env + "xdotool keydown w").c_str());
        pause(100);
        setPhase("held2");
        std::system((env + "timeout 3 xdotool windowfocus --sync " + root).c_str());
        pause(100);
        setPhase("unfocused");
        std::system((env + "xdotool keyup w").c_str());
        pause(100);
        setPhase("unfocused-released");
        pause(300);
        setPhase("refocusing");
        std::system((env + "timeout 3 xdotool windowfocus --sync " + window).c_str());
        pause(100);
        setPhase("refocused");
        pause(150);
        setPhase("done");
    });
    auto run = game.run(25, env);
    driver.join();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = parseLog(run.out);

    // F values: 0 pressed(W) 1 down(W) 2 up(W) 3..5 key 101 pressed/down/up 6..8 any* 9 left held
    // 10 left down 11 right held.
    std::vector<const Line*> fixed;
    for (const Line& l : lines)
        if (l.kind == "F") fixed.push_back(&l);
    size_t first = 0;
    while (first < fixed.size() && fixed[first]->values[0] != "1") ++first;
    ASSERT_LT(first + 3, fixed.size()) << run.out;
    EXPECT_EQ(fixed[first]->values, (std::vector<std::string>{"1", "1", "0", "1", "1", "0", "1", "1", "0", "0", "0", "0"}));
    for (size_t i = first + 1; i <= first + 2; ++i) {
        EXPECT_EQ(fixed[i]->values[0], "1") << "held across three steps";
        EXPECT_EQ(fixed[i]->values[1], "0") << "went-down only in the first";
        EXPECT_EQ(fixed[i]->values[4], "0");
    }
    // A flag set by a sampling stays set in every frame until the next sampling: each frame reads
    // what the fixed step before it read (including the frames of the step that saw the press).
    std::map<int, std::string> downAtStep;
    for (const Line* f : fixed) downAtStep[f->step] = f->values[1];
    int framesChecked = 0, stepsWithSeveralFrames = 0;
    std::map<int, int> framesPerStep;
    for (const Line& l : lines) {
        if (l.kind != "U" || downAtStep.count(l.step) == 0) continue;
        EXPECT_EQ(l.values[0], downAtStep[l.step]) << "frame after step " << l.step;
        ++framesChecked;
        if (++framesPerStep[l.step] == 2) ++stepsWithSeveralFrames;
    }
    EXPECT_GT(framesChecked, 0);
    EXPECT_GT(stepsWithSeveralFrames, 0);
    // The release: went-up once, then clear.
    size_t release = first;
    while (release < fixed.size() && fixed[release]->values[0] == "1") ++release;
    ASSERT_LT(release + 1, fixed.size());
    EXPECT_EQ(fixed[release]->values[2], "1");
    EXPECT_EQ(fixed[release]->values[5], "1") << "Any went up";
    EXPECT_EQ(fixed[release + 1]->values[2], "0");
    EXPECT_EQ(fixed[release]->phase == "held" || fixed[release]->phase == "released", true);

    std::map<std::string, int> held, total;
    bool buttonSeen = false, moveSeen = false;
    for (const Line& l : lines) {
        if (l.kind == "F") {
            total[l.phase]++;
            if (l.values[0] == "1") held[l.phase]++;
            if (l.phase == "button" && l.values[9] == "1") buttonSeen = true;
        } else if (l.phase == "mouse" && l.values[1] == "1") {
            // Offset from the centre, and position - delta is the centre.
            EXPECT_EQ(l.values[2] + " " + l.values[3], "40 25");
            EXPECT_EQ(l.values[4] + " " + l.values[5], centre) << "the lock puts the cursor back";
            moveSeen = true;
        }
    }
    EXPECT_TRUE(buttonSeen) << run.out;
    EXPECT_TRUE(moveSeen) << run.out;
    EXPECT_GT(total["unfocused-released"], 0);
    EXPECT_EQ(held["unfocused-released"], total["unfocused-released"]) << "released without focus: still held";
    EXPECT_EQ(held["released"], 0);
    EXPECT_LT(held["refocused"], total["refocused"]) << "the release is seen once the focus is back";
}
