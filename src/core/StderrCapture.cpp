#include "core/StderrCapture.h"

#include <cstdio>
#include <iostream>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define ORV_STDERR_CAPTURE 1
#endif

namespace orv {

std::string captureStderr(void (*call)(void*), void* data) {
#ifdef ORV_STDERR_CAPTURE
    std::cerr.flush();
    std::fflush(stderr);
    std::FILE* hold = std::tmpfile();
    const int saved = hold != nullptr ? ::dup(STDERR_FILENO) : -1;
    if (saved < 0 || ::dup2(::fileno(hold), STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        if (hold != nullptr) std::fclose(hold);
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
#else
    call(data);
    return "";
#endif
}

void writeStderr(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace orv
