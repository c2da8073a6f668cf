#pragma once
// `orv --bundle OUTPUT_FOLDER [GAME_FOLDER]`: packs a finished game for players, as a Debian
// package and as a .tar.gz that runs from wherever it is unpacked.
#include <ostream>
#include <string>

namespace orv {

struct BundleOutcome {
    enum class Kind { Done, UsageError, Failed, Interrupted };
    Kind kind = Kind::Done;
    std::string message;  // the problem (without "orv: "), for UsageError and Failed
    int signal = 0;       // for Interrupted: the signal that stopped it (nothing was written)
};

// Packs the game in `gameFolder` ("" for the current directory) with the engine binary `engine`
// into `outputFolder` (created when missing; relative to the current directory). A folder that
// is not a game is a usage error, as it is for a run. Progress and the files written go to `out`.
// Changes the working directory to the game folder. Nothing that existed before is changed unless
// both outputs were made; Ctrl+C or SIGTERM stops it with Interrupted, its staging folder removed.
BundleOutcome bundleGame(const std::string& outputFolder, const std::string& gameFolder, const std::string& engine,
                         std::ostream& out);

}  // namespace orv
