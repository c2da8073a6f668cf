#pragma once
// Holds back what libraries write on standard error while a call runs, so the caller can decide
// afterwards whether it is worth showing: opening an audio device on a machine without a sound
// card makes ALSA, OpenAL Soft and SFML write about forty lines that all say "no device", which
// the engine says once itself.
#include <string>
#include <type_traits>

namespace orv {

// Runs `call` with standard error (the descriptor, so C, C++ and library writes alike, from
// any thread) going to a temporary file, and returns what was written meanwhile. Where that
// cannot be done, the output goes through as usual and the result is "".
std::string captureStderr(void (*call)(void*), void* data);

template <typename Call>
std::string captureStderr(Call&& call) {
    using Function = std::remove_reference_t<Call>;
    return captureStderr([](void* c) { (*static_cast<Function*>(c))(); }, static_cast<void*>(&call));
}

// Writes held-back output on standard error, as it would have come.
void writeStderr(const std::string& text);

}  // namespace orv
