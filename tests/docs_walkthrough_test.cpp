// The first-game walkthrough (docs/walkthrough.md) as its reader follows it: `orv --new`, then
// each step's files exactly as the page shows them, the game run after each step until it has
// printed what the page says it prints. The last step that runs the game ends it by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "TemplateGame.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

struct Block {
    std::string info;  // the fence's info string: "lua file=...", "console", "sh", ...
    std::string text;
};

struct Step {
    std::string title;
    std::vector<Block> blocks;
};

// The page's "## Step" sections and their fenced blocks.
std::vector<Step> readSteps(const std::string& markdown) {
    std::vector<Step> steps;
    std::istringstream in(markdown);
    std::string line;
    Block* open = nullptr;
    bool inStep = false;
    while (std::getline(in, line)) {
        if (open == nullptr && line.rfind("## ", 0) == 0) {
            inStep = line.rfind("## Step", 0) == 0;
            if (inStep) steps.push_back({line.substr(3), {}});
        } else if (line.rfind("```", 0) == 0) {
            if (open != nullptr) {
                open = nullptr;
            } else if (inStep) {
                steps.back().blocks.push_back({line.substr(3), ""});
                open = &steps.back().blocks.back();
            } else {
                // A fence outside the steps: skip to its end.
                while (std::getline(in, line) && line.rfind("```", 0) != 0) {
                }
            }
        } else if (open != nullptr) {
            open->text += line + "\n";
        }
    }
    return steps;
}

// A block's lines, blank ones left out.
std::vector<std::string> nonEmptyLinesOf(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    std::erase(lines, std::string());
    return lines;
}

// Puts `lines` before the file's last line that is "end" (the end of its last function, init).
void addToInit(const fs::path& file, const std::string& lines) {
    std::string text = readText(file.string());
    size_t at = text.rfind("\nend");
    ASSERT_NE(at, std::string::npos) << file;
    text.insert(at + 1, lines);
    std::ofstream(file) << text;
}

}  // namespace

TEST(Walkthrough, EveryStepRunsAsWritten) {
    std::vector<Step> steps = readSteps(readText(sourceDir() + "/docs/walkthrough.md"));
    ASSERT_GE(steps.size(), 5u);
    GameFolder home;
    const fs::path game = fs::path(home.path()) / "mygame";
    static const std::regex wholeFile(R"(^lua file=(\S+)$)");
    static const std::regex intoInit(R"(^lua add to init of (\S+)$)");

    // The last step that runs the game ends it by itself; later steps only say what to do.
    size_t lastRun = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        for (const Block& block : steps[i].blocks)
            if (block.info == "console") lastRun = i;

    bool made = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.title);
        std::vector<std::string> expected;
        for (const Block& block : step.blocks) {
            std::smatch m;
            if (block.info == "sh") {
                for (const std::string& command : nonEmptyLinesOf(block.text)) {
                    if (command.rfind("orv --new ", 0) != 0) continue;
                    EngineRun run = runOrv(home.path(), command.substr(4), home.path() + "/new");
                    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
                    made = true;
                }
            } else if (std::regex_match(block.info, m, wholeFile)) {
                ASSERT_TRUE(made) << "a file is written before the game was made";
                std::ofstream(game / m.str(1)) << block.text;
            } else if (std::regex_match(block.info, m, intoInit)) {
                ASSERT_TRUE(made);
                addToInit(game / m.str(1), block.text);
            } else if (block.info == "console") {
                for (const std::string& line : nonEmptyLinesOf(block.text)) expected.push_back(line);
            }
        }
        if (expected.empty()) continue;
        ASSERT_TRUE(made);
        const std::string base = home.path() + "/step" + std::to_string(i + 1);
        EngineRun run;
        if (i == lastRun) {
            // The last step's game ends itself.
            setWindowName(game.string(), "walkthrough-test");
            run = runProgram(ORV_BINARY, home.path(), "mygame", base, 90);
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        } else {
            run = playUntil(ORV_BINARY, home.path(), "mygame", "walkthrough-test", base, expected);
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        }
        for (const std::string& line : expected) EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
        for (const char* trouble : {"Error loading", "Lua error", "Error LUA_", "Component did not exist"})
            EXPECT_EQ(run.out.find(trouble), std::string::npos) << trouble << "\n" << run.out;
    }
    EXPECT_TRUE(made) << "no step makes the game with orv --new";
}

// The set-up commands the walkthrough sends a reader of a checkout to are the README's: each
// `scripts/NAME` it names is one the README's set-up section names.
TEST(Walkthrough, NamesTheSetUpCommandsOfTheReadme) {
    const std::string readme = readText(sourceDir() + "/README.md");
    const size_t setUp = readme.find("## Set-up on a fresh machine");
    ASSERT_NE(setUp, std::string::npos);
    const std::string setUpSection = readme.substr(setUp, readme.find("\n## ", setUp + 1) - setUp);
    const std::string walkthrough = readText(sourceDir() + "/docs/walkthrough.md");
    static const std::regex script(R"(scripts/[A-Za-z0-9_.-]+)");
    int named = 0;
    for (auto m = std::sregex_iterator(walkthrough.begin(), walkthrough.end(), script); m != std::sregex_iterator(); ++m) {
        ++named;
        EXPECT_NE(setUpSection.find(m->str()), std::string::npos) << m->str() << " is not a set-up command of the README";
    }
    EXPECT_GT(named, 0) << "the walkthrough names no set-up command for a checkout";
}
