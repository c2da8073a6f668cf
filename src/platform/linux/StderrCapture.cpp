/*
 * Points descriptor 2 at a temporary file while a callback runs, then restores it and returns the
 * text.
 */
#include "platform/StderrCapture.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace orv::platform {

std::string captureStderr(void (*call)(void*), void* data) {
    // Text buffered before the call must leave first, or it would land in the capture.
    std::cerr.flush();
    std::fflush(stderr);
    std::FILE* hold = std::tmpfile();
    const int saved = hold != nullptr ? ::dup(STDERR_FILENO) : -1;
    if (saved < 0 || ::dup2(::fileno(hold), STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        if (hold != nullptr) std::fclose(hold);
        // Without a capture the callback still runs, exactly once.
        call(data);
        return "";
    }
    call(data);
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(hold);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, hold)) > 0;) text.append(buffer, n);
    std::fclose(hold);
    return text;
}

}  // namespace orv::platform
