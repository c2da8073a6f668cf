#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/Bundle.h"
#include "tools/StopRequest.h"
#include "tools/CommandLine.h"
#include "tools/EditorFiles.h"
#include "DisplayCheck.h"
#include "EndRequests.h"
#include "tools/GameFolderCheck.h"
#include "input/DeviceInput.h"
#include "Game.h"
#include "tools/Inspector.h"
#include "tools/NewGame.h"
#include "tools/OutputFiles.h"
#include "tools/Profiler.h"
#include "tools/ScriptWatcher.h"
#include "Settings.h"
#include "Version.h"
#include "platform/ProgramStart.h"
#include "platform/RandomSeed.h"
#include "platform/Utf8Path.h"

namespace {

// Command-line mistakes exit with this code, after a message on standard error.
constexpr int kUsageError = 2;

int usageError(const std::string& message) {
    std::cerr << "orv: " << message << "\nTry 'orv --help' for the options." << std::endl;
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    orv::platform::prepareConsole();
    // Every text in the engine is UTF-8, the command line's too.
    const std::vector<std::string> arguments = orv::platform::programArguments(argc, argv);
    const std::string program = arguments.empty() ? std::string("orv") : arguments.front();
    orv::CommandLine options =
        orv::parseCommandLine(std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
    if (!options.error.empty()) return usageError(options.error);
    if (options.help) {
        std::cout << orv::usageText();
        return 0;
    }
    // Like --help, --version answers whatever else the line holds (a user asking which orv this is
    // gets that answer, not a complaint about the rest).
    if (options.version) {
        std::cout << "orv " << orv::engineVersion() << std::endl;
        return 0;
    }
    if (!options.newGame.empty()) {
        std::string error;
        const std::string executable = orv::runningExecutable(program.c_str());
        if (!orv::writeNewGame(options.newGame, orv::findTemplateFolder(executable), std::cerr, error))
            return usageError(error);
        std::cout << "Created a new game in " << options.newGame << "\nRun it with: "
                  << orv::runCommand(options.newGame, program.c_str(), executable, std::getenv("PATH")) << std::endl;
        return 0;
    }
    if (options.editorFiles) {
        std::string error;
        if (!orv::writeEditorFiles(options.gameFolder, orv::findTemplateFolder(orv::runningExecutable(program.c_str())),
                                   std::cout, error))
            return usageError(error);
        return 0;
    }

    // Before any of them is opened: a trace written over the recording being replayed, or two
    // streams written into one file, would spoil it.
    if (std::string clash = orv::sameFileOptions(options); !clash.empty()) return usageError(clash);

    if (!options.bundleFolder.empty()) {
        orv::BundleOutcome bundled = orv::bundleGame(options.bundleFolder, options.gameFolder,
                                                     orv::runningExecutable(program.c_str()), std::cout);
        if (bundled.kind == orv::BundleOutcome::Kind::UsageError) return usageError(bundled.message);
        if (bundled.kind == orv::BundleOutcome::Kind::Failed) std::cerr << "orv: " << bundled.message << std::endl;
        if (bundled.kind == orv::BundleOutcome::Kind::Interrupted) {
            std::cerr << "orv: bundling stopped by " << (bundled.signal == SIGINT ? "SIGINT" : bundled.signal == SIGTERM ? "SIGTERM" : "a signal")
                      << ": nothing was written" << std::endl;
            orv::StopRequest::endBySignal(bundled.signal);
        }
        return bundled.kind == orv::BundleOutcome::Kind::Done ? 0 : 1;
    }

    // The recording files (and the gamepad feed) are named relative to where orv was started, the game's own files
    // relative to the game folder, which becomes the working directory.
    namespace fs = std::filesystem;
    using orv::platform::pathFromUtf8;
    using orv::platform::utf8FromPath;
    std::error_code ec;
    const auto absolute = [&ec](const std::string& file) { return utf8FromPath(fs::absolute(pathFromUtf8(file), ec)); };
    if (!options.recordFile.empty()) options.recordFile = absolute(options.recordFile);
    if (!options.replayFile.empty()) options.replayFile = absolute(options.replayFile);
    if (!options.profileFile.empty()) options.profileFile = absolute(options.profileFile);
    orv::chooseGamepadFeed();
    // A player's launcher (orvw.exe, renamed after the game) plays the game it lies in.
    if (options.gameFolder.empty()) options.gameFolder = orv::platform::launcherGameFolder();
    if (!options.gameFolder.empty()) {
        const fs::path folder = pathFromUtf8(options.gameFolder);
        if (!fs::is_directory(folder, ec))
            return usageError("game folder '" + options.gameFolder + "' " +
                              (fs::exists(folder, ec) ? "is not a folder" : "does not exist"));
        fs::current_path(folder, ec);
        if (ec) return usageError("cannot enter the game folder '" + options.gameFolder + "': " + ec.message());
    }
    // Without its scene the engine would open a window that shows nothing and never ends.
    std::string folderProblem = orv::gameFolderProblem(
        options.gameFolder.empty() ? utf8FromPath(fs::current_path(ec)) : options.gameFolder);
    if (!folderProblem.empty()) return usageError(folderProblem);

    // Without a display SFML would abort, without OpenGL on it crash: say what to do instead. Checked
    // before a recording file is written.
    if (std::string problem = orv::DisplayCheck::displayProblem(); !problem.empty()) {
        std::cerr << "orv: " << problem << std::endl;
        return orv::DisplayCheck::kExitCode;
    }

    // A recording that cannot be written or read stops here, before any window opens. The files
    // written are only checked now and opened (emptied) once the window and its context work: a
    // start-up that fails on the display leaves an earlier recording or profile as it was.
    std::string error;
    if (!options.recordFile.empty() && !orv::canWriteOutputFile(options.recordFile))
        return usageError("cannot write the recording " + options.recordFile);
    if (!options.replayFile.empty() && !orv::devices::startReplay(options.replayFile, options.fast, error))
        return usageError(error);
    if (!options.profileFile.empty() && !orv::canWriteOutputFile(options.profileFile))
        return usageError("cannot write the profile " + options.profileFile);
    if (options.watch) orv::ScriptWatcher::enable();

    // The start-up report uses printf, everything else std::cout; they need not stay in order.
    std::ios::sync_with_stdio(false);
    // Ctrl+C, SIGTERM and a lost window or display end the run as closing the window does.
    orv::EndRequests::install();
    orv::loadSettings();
    orv::Game& game = orv::Game::instance();
    // The window and its context are there (a failure ends start-up inside Game::instance). The
    // constructor reads no device, so the recording still begins with the first frame. A file
    // that became unwritable since the check ends the run as it would have before the window.
    if (!options.recordFile.empty() && !orv::devices::startRecording(options.recordFile, error))
        return usageError(error);
    if (!options.profileFile.empty() && !orv::profiler::openTrace(options.profileFile, error)) return usageError(error);
    if (options.fast) game.setVerticalSyncEnabled(false);
    if (options.inspect) orv::Inspector::setVisible(true);
    // Recorded and replayed runs restart the C library's generator (which Lua's math.random and
    // the mannequins draw from) at its default seed once the devices are set up, so whatever the
    // drivers drew from it during set-up cannot shift the sequence the game sees.
    if (orv::devices::mode() != orv::devices::Mode::Live) {
        std::srand(1);
        orv::platform::seedScriptRandom(1);
    }
    game.run();
    orv::devices::finish();
    orv::profiler::finishTrace();
    std::cout.flush();
    // An end asked for by closing the console (Windows) may end the process from here on.
    orv::EndRequests::runFinished();
    // A run ended by a signal says so in its exit code, as the shell would have: 128 + the signal
    // (130 for SIGINT, 143 for SIGTERM).
    if (int signal = orv::EndRequests::endingSignal(); signal != 0) return 128 + signal;
    return 0;
}
