#include "platform/RegularFile.h"

#include <windows.h>

#include "platform/windows/WideText.h"

namespace orv::platform {

FileRead readRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Others may go on writing, renaming or deleting the file meanwhile (the gamepad feed is
    // rewritten while the engine reads it). Without FILE_FLAG_BACKUP_SEMANTICS a folder is not
    // opened at all.
    HANDLE file = CreateFileW(wideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                               : FileRead::NotOpened;
    }
    // A named pipe or a device (CON, NUL, a serial port) is no asset and may never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileRead::NotRegular;
    }
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            CloseHandle(file);
            return FileRead::ReadFailed;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    CloseHandle(file);
    return FileRead::Read;
}

}  // namespace orv::platform
