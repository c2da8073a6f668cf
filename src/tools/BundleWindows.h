#pragma once
// The Windows zip of `orv --bundle`: where the Windows engine is found, and what of a game a
// Windows folder cannot hold.
#include <optional>
#include <string>
#include <vector>

#include "tools/BundleFiles.h"

namespace orv {

// The Windows engine: orvw.exe (the engine for the Windows subsystem, which plays the game in its
// own folder without a console window) and the libraries beside it.
struct WindowsEngine {
    std::string folder;
    std::string launcher;                // folder/orvw.exe
    std::vector<std::string> libraries;  // the .dll files of the folder, by name
    // The licence texts of its libraries, as paths below the folder ("licenses/<library>/<file>").
    std::vector<std::string> licences;
};

// The folder of the Windows engine (and of the zip) holding its libraries' licence texts.
inline constexpr const char* kWindowsLicenceDir = "licenses";

// The folders, in the order they are tried, where the Windows engine of the orv binary at
// `orvBinary` may lie: "windows" beside it, the build tree's "../build-windows/dist" and the
// installed "<prefix>/lib/orv/windows".
std::vector<std::string> windowsEngineFolders(const std::string& orvBinary);

// The first of those folders that holds orvw.exe.
std::optional<WindowsEngine> findWindowsEngine(const std::string& orvBinary);

// The line `orv --bundle` prints when there is no Windows engine.
std::string noWindowsEngineLine(const std::string& orvBinary);

// The file names of the zip's folder for the game `package`: the engine as <package>.exe, its
// libraries and their licences' folder, README.txt, copyright and the licence files of `extraNames`.
std::vector<std::string> windowsBundleOwnNames(const std::string& package, const WindowsEngine& engine,
                                               const std::vector<std::string>& extraNames);

// Why the game's files cannot lie in a folder on Windows beside the bundle's own files `ownNames`
// ("" when they can): a name Windows refuses, two names that differ only in case (Windows does
// not tell them apart), a name of the bundle's own.
std::string windowsNameProblem(const std::vector<BundledFile>& files, const std::vector<std::string>& ownNames);

}  // namespace orv
