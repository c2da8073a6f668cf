#pragma once
// A temporary game folder ("lua/settings.lua", "lua/scene.lua", component scripts, assets) and a
// way to run the real engine in it, the way a player starts the game.
#include <future>
#include <initializer_list>
#include <string>
#include <vector>

namespace orv::test {

struct EngineRun {
    int exitCode = -1;   // the process's exit status; 124 when it had to be killed
    bool timedOut = false;
    std::string out;     // standard output
    std::string err;     // standard error
    // Number of times a line equal to `line` appears in standard output.
    int countLines(const std::string& line) const;
    bool hasLine(const std::string& line) const { return countLines(line) > 0; }
};

// The lines of a text (a run's output), without their line ends.
std::vector<std::string> linesOf(const std::string& text);

class GameFolder {
public:
    // Creates the folder with default settings: a small window, no vsync, and the asset folders
    // of the repository's game (shaders, meshes, textures, sounds, fonts).
    GameFolder();
    ~GameFolder();

    const std::string& path() const { return _path; }
    // Writes a file relative to the folder, creating directories on the way.
    void write(const std::string& relativePath, const std::string& content) const;
    // Writes "lua/settings.lua" with the defaults followed by extra Lua lines (later lines win).
    void settings(const std::string& extraLines = "") const;
    // Writes "lua/scene.lua".
    void scene(const std::string& source) const { write("lua/scene.lua", source); }
    // Writes "lua/components/<name>".
    void component(const std::string& name, const std::string& source) const {
        write("lua/components/" + name, source);
    }
    // Runs the engine in the folder; kills it after timeoutSeconds. Extra environment as
    // "NAME=value NAME2=value" prefix.
    EngineRun run(int timeoutSeconds = 20, const std::string& environment = "") const;
    // The file run() writes standard output to while the engine runs, for tests that follow the
    // game's lines live.
    std::string liveOutputPath() const { return _path + "/.stdout"; }
    // The same run started in the background; get() waits for it.
    std::future<EngineRun> start(int timeoutSeconds = 20, const std::string& environment = "") const;

private:
    std::string _path;
};

// Repository folders, for tests that need the game's own files.
std::string sourceDir();

// Runs the engine in the folder and expects the scene to end by itself with exit code 0.
EngineRun runScene(const GameFolder& game, int timeoutSeconds = 20);
// Expects each of the lines among the run's standard output lines.
void expectLines(const EngineRun& run, std::initializer_list<const char*> lines);

// Makes a folder the working directory while it lives, for in-process code that reads "lua/...".
class InFolder {
public:
    explicit InFolder(const std::string& path);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::string _previous;
};

// Lua helpers for probe scripts: show(name, ...) prints "name: v1 v2 ..."; try(name, f, ...) shows
// whether f(...) raised and its error.
inline constexpr const char* kShow = R"LUA(
function show(name, ...) local t = {} for i = 1, select("#", ...) do t[i] = tostring(select(i, ...)) end
  print(name .. ": " .. table.concat(t, " ")) end
function try(name, f, ...) local ok, err = pcall(f, ...) show(name, ok, err) end
)LUA";

}  // namespace orv::test
