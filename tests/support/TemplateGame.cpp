/*
 * Plays a game in the background while the calling thread follows its output file, pictures its
 * window and asks it to close. The unique title set beforehand links the process to its window.
 */
#include "TemplateGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "EngineCommand.h"
#include "XWindow.h"

namespace orv::test {

void setWindowName(const std::string& gameFolderPath, const std::string& name) {
    std::ofstream out(std::filesystem::path(gameFolderPath) / "lua" / "settings.lua", std::ios::app);
    // The leading newline keeps the assignment off an unfinished last line.
    out << "\nwindowname = \"" << name << "\"\n";
}

EngineRun playUntil(const std::string& program, const std::string& workingDir, const std::string& gameFolder,
                    const std::string& windowName, const std::string& outputBase, const std::vector<std::string>& lines,
                    Screenshot* shot) {
    namespace fs = std::filesystem;
    // A relative folder is resolved against workingDir here, but the program receives it as given.
    fs::path folder = fs::path(gameFolder).is_absolute() ? fs::path(gameFolder) : fs::path(workingDir) / gameFolder;
    setWindowName(folder.string(), windowName);
    auto running = std::async(std::launch::async, [=] {
        return runProgram(program, workingDir, shellQuoted(gameFolder), outputBase, 90);
    });
    size_t from = 0;
    for (const std::string& line : lines) {
        // Each search resumes where the last match ended, which enforces the order.
        from = waitForLine(outputBase + ".out", line, from, 80);
        if (from == std::string::npos) {
            ADD_FAILURE() << "the game did not print \"" << line << "\" (after the lines before it)";
            break;
        }
    }
    unsigned long window = findWindow(windowName, 10);
    if (from != std::string::npos && window != 0 && shot != nullptr) *shot = grabWindow(window);
    // Also done after a missing line, so the game is still asked to end before get() waits for it.
    if (window != 0) requestClose(window);
    return running.get();
}

}  // namespace orv::test
