/*
 * Passes captures on to the platform layer; held-back text is written by length and flushed at
 * once.
 */
#include "core/StderrCapture.h"

#include <cstdio>

#include "platform/StderrCapture.h"

namespace orv {

std::string captureStderr(void (*call)(void*), void* data) { return platform::captureStderr(call, data); }

void writeStderr(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace orv
