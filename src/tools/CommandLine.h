#pragma once
// The engine's command line: `orv [options] [GAME_FOLDER]`.
#include <span>
#include <string>
#include <vector>

#include "tools/OptionTable.h"

namespace orv {

struct CommandLine {
    bool help = false;
    bool version = false;    // --version: print "orv VERSION" and exit
    std::string newGame;     // --new FOLDER: write a new game there and exit
    bool editorFiles = false; // --editor-files: write the editors' files into the game folder and exit
    std::string bundleFolder;  // --bundle OUTPUT_FOLDER: pack the game for players there and exit
    std::string gameFolder;  // empty: the current directory
    bool inspect = false;    // open the inspector at start
    bool watch = false;      // reload changed component scripts
    std::string recordFile;  // write the frames' durations and input here
    std::string replayFile;  // play the frames' durations and input from here
    bool fast = false;       // with a replay: no pacing, no vertical synchronisation, few frames drawn
    std::string profileFile; // write the frame profiler's spans here as a trace
    std::string error;       // set when the arguments cannot be used
};

// Reads the arguments (without the program name). Checks only what the arguments say; whether the
// folder exists is left to the caller, which reports it the same way.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Two file options that name the same file (the same path however written, or one file reached
// through a symbolic or hard link), as "--replay a.rec and --profile a.rec name the same file",
// or "" when they name different files. Run before any of the files is opened, so a refused command
// line leaves them untouched: a replay would otherwise overwrite its recording with the trace, and a
// recording and a trace would write into one file. Relative names are taken from the current
// directory.
std::string sameFileOptions(const CommandLine& cl);

// The --help text: the usage line, usageIntro() and the options.
const char* usageText();
// What orv does, as --help says it under the usage line.
const char* usageIntro();
// The options --help lists, in its order.
std::span<const OptionInfo> commandLineOptions();

}  // namespace orv
