#pragma once
// What a program gets from the system it starts on: its arguments, its console and, for the
// player's build on Windows, its game.
#include <string>
#include <vector>

namespace orv::platform {

// The command line as UTF-8, the program's name first. On Linux argv as it is; on Windows the
// wide command line (GetCommandLineW), since argv holds it in the ANSI code page, where a name
// with any character outside that page is lost.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes the console show the program's UTF-8 lines as they are (Windows: its output code page),
// each ending in a line feed alone on every system.
void prepareConsole();

// The game folder of a player's launcher, taken when no game folder is given: on Windows the
// program built as orvw.exe (for the Windows subsystem, renamed after the game in a bundle)
// plays the game in its own folder. "" for every other build.
std::string launcherGameFolder();

}  // namespace orv::platform
