#include "platform/ProgramStart.h"

namespace orv::platform {

std::vector<std::string> programArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// A Linux terminal takes the bytes as they come.
void prepareConsole() {}

// A Linux player starts the game with a script beside it that names the folder.
std::string launcherGameFolder() { return ""; }

}  // namespace orv::platform
