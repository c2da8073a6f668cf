#pragma once
// Why a sound file could not be loaded, in words, for the line each loader adds on standard
// error beside its own report: `Sound file "PATH" cannot be loaded: REASON`.
#include <AL/al.h>

#include <string>

namespace orv {

// A positional sound (ALUT): the file's own state first (missing, a folder, ...), then ALUT's
// words for its error, then OpenAL's for an error while taking the samples.
std::string alutLoadReason(const std::string& path, int alutError, ALenum alError);

// A script sound or music track (SFML, which keeps its reasons vague): the file's own state, an
// empty file, a file that is no WAV, Ogg or FLAC by its first bytes, and for a WAV ALUT's words
// on reading it.
std::string sfmlLoadReason(const std::string& path);

// Prints the line on standard error.
void reportUnloadableSound(const std::string& path, const std::string& reason);

}  // namespace orv
