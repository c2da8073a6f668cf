#include "platform/ProgramStart.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/windows/WideText.h"

namespace orv::platform {

namespace {

// Whether this program was linked for the Windows subsystem (no console): orvw.exe is, orv.exe
// is not. Both share the engine's library, and only orvw.exe's main is compiled apart (with
// ORV_PLAYER_LAUNCHER), so the program's own image header tells which one is running.
bool isPlayerLauncher() {
    auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    if (image == nullptr) return false;
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE && nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8Of(wide[i]));
    LocalFree(wide);
    // The C library's argv[0] names the program as it was started; the rest comes from the wide line.
    if (arguments.empty()) arguments.push_back(argc > 0 ? argv[0] : "orv");
    return arguments;
}

void prepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    // Lines end in a line feed alone, as on Linux: the C library's text mode would write "\r\n",
    // so a log, a pipe or a tool reading the console would get other bytes than on Linux. A
    // console shows a line feed as a new line all the same.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::string launcherGameFolder() {
    if (!isPlayerLauncher()) return "";
    // Long paths: the buffer grows until the whole name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return "";
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    const size_t slash = name.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return "";
    // A drive's root keeps its backslash ("C:" alone names the current folder on that drive).
    return utf8Of(name.substr(0, slash == 2 && name[1] == L':' ? 3 : slash).c_str());
}

}  // namespace orv::platform
