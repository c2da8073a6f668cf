/*
 * Builds a throwaway game folder, runs the engine in it and offers checks on the result. The
 * constructor leaves a folder with default settings and an empty scene, which a test overwrites
 * before calling run or start. run blocks and returns exit code and output; start does the same on
 * another thread, so a test can act meanwhile. The folder must exist until the run is over, as the
 * destructor deletes it.
 */
#include "GameFolder.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "EngineCommand.h"

namespace fs = std::filesystem;

namespace orv::test {

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string shellQuote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string sourceDir() { return ORV_SOURCE_DIR; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end adds no empty last line, and a last line without one still counts.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int EngineRun::countLines(const std::string& line) const {
    int count = 0;
    for (const std::string& current : linesOf(out))
        if (current == line) ++count;
    return count;
}

GameFolder::GameFolder() {
    std::string tmpl = (fs::temp_directory_path() / "orv-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is taken from tmpl only afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    _path = tmpl;
    fs::create_directories(fs::path(_path) / "lua" / "components");
    fs::path game = fs::path(sourceDir()) / "game";
    std::error_code ec;
    // With an error code, a failed link does not throw and the folder is still set up.
    fs::create_directory_symlink(game / "fonts", fs::path(_path) / "fonts", ec);
    settings();
    scene("function init() end\n");
}

GameFolder::~GameFolder() {
    // Keep the folder of a failed run around when asked to, for a look at it.
    if (std::getenv("ORV_KEEP_TEST_FOLDERS") == nullptr) {
        std::error_code ec;
        // Removes the fonts link itself, not the source fonts it points to. The error code keeps a
        // failed removal from throwing out of the destructor.
        fs::remove_all(_path, ec);
    }
}

void GameFolder::write(const std::string& relativePath, const std::string& content) const {
    fs::path full = fs::path(_path) / relativePath;
    fs::create_directories(full.parent_path());
    // Opening truncates the file, so a second write to the same path replaces the first.
    std::ofstream out(full, std::ios::binary);
    out << content;
}

void GameFolder::settings(const std::string& extraLines) const {
    // Assets are used from the source tree, so only scripts and settings are written to the
    // folder.
    std::string game = sourceDir() + "/game/";
    std::ostringstream s;
    s << "width = 320\nheight = 240\nwindowname = \"orvtest\"\nfov = 70\n"
      << "meshDir = \"" << game << "meshes/\"\n"
      << "texDir = \"" << game << "textures/\"\n"
      << "shaderDir = \"" << game << "shaders/\"\n"
      << "sndDir = \"" << game << "sounds/\"\n"
      << "fullscreen = 0\nvsync = 0\n"
      << extraLines << "\n";
    write("lua/settings.lua", s.str());
}

EngineRun GameFolder::run(int timeoutSeconds, const std::string& environment) const {
    std::string outFile = liveOutputPath(), errFile = _path + "/.stderr";
    std::string command = "cd " + shellQuote(_path) + " && " + environment + " timeout -k 5 " +
                          std::to_string(timeoutSeconds) + " " + shellQuote(engineBinary()) + " >" + shellQuote(outFile) +
                          " 2>" + shellQuote(errFile) + " </dev/null";
    int status = std::system(command.c_str());
    EngineRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.timedOut = run.exitCode == 124 || run.exitCode == 137;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

// Uses EXPECT, not ASSERT, so a failed run is still returned and the caller can check its output
// too.
EngineRun runScene(const GameFolder& game, int timeoutSeconds) {
    EngineRun run = game.run(timeoutSeconds);
    EXPECT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    return run;
}

// Each line is looked up on its own, so order is not checked.
void expectLines(const EngineRun& run, std::initializer_list<const char*> lines) {
    for (const char* line : lines) EXPECT_TRUE(run.hasLine(line)) << "missing: " << line << "\n" << run.out;
}

// The current directory belongs to the whole process, so other threads see the change as well. The
// old one is saved before the switch.
InFolder::InFolder(const std::string& path) : _previous(fs::current_path().string()) { fs::current_path(path); }

InFolder::~InFolder() { fs::current_path(_previous); }

std::future<EngineRun> GameFolder::start(int timeoutSeconds, const std::string& environment) const {
    // The thread uses this object, so the GameFolder must outlive the run. Keep the returned
    // future: dropping it waits for the run to end.
    return std::async(std::launch::async, [this, timeoutSeconds, environment] { return run(timeoutSeconds, environment); });
}

}  // namespace orv::test
