#pragma once
// Standard error held back while a call runs (see core/StderrCapture.h): the redirection of the
// descriptor, which differs between systems.
#include <string>

namespace orv::platform {

// Runs `call` with standard error (the C library's descriptor 2) going to a temporary file, and
// returns what was written meanwhile. Where that cannot be done, the output goes through as
// usual and the result is "".
std::string captureStderr(void (*call)(void*), void* data);

}  // namespace orv::platform
