#include "platform/StderrCapture.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

namespace orv::platform {

namespace {

// A new file in the user's temporary folder, removed once closed. The C library's tmpfile() makes
// its file in the root of the current drive, which a user may not write to.
std::FILE* temporaryFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"orv", 0, name) == 0) return nullptr;
    // "T": kept in memory where it can be; "D": deleted when closed.
    std::FILE* file = _wfopen(name, L"w+bTD");
    if (file == nullptr) DeleteFileW(name);
    return file;
}

}  // namespace

// The libraries (OpenAL Soft and SFML among them) write through the same C library, so moving its
// descriptor 2 holds back what they write.
std::string captureStderr(void (*call)(void*), void* data) {
    std::cerr.flush();
    std::fflush(stderr);
    std::FILE* hold = temporaryFile();
    const int saved = hold != nullptr ? _dup(2) : -1;
    if (saved < 0 || _dup2(_fileno(hold), 2) < 0) {
        if (saved >= 0) _close(saved);
        if (hold != nullptr) std::fclose(hold);
        call(data);
        return "";
    }
    call(data);
    std::cerr.flush();
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    std::string text;
    std::rewind(hold);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, hold)) > 0;) text.append(buffer, n);
    std::fclose(hold);
    return text;
}

}  // namespace orv::platform
