/*
 * Turns a failed sound load into one phrase for standard error. Both reason functions ask
 * unloadableReason first and go on only when it returns nothing. One then words the error codes
 * its caller kept from the failed load; the other has no codes, so it looks at the first bytes and
 * loads a WAV again through ALUT to get one.
 */
#include "core/SoundFileProblem.h"

#include <AL/alut.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "core/AssetFile.h"

namespace orv {

namespace {

// What ALUT reads (8- and 16-bit PCM), told where its words leave it out.
std::string alutWords(int alutError) {
    std::string words = alutGetErrorString(alutError);
    if (alutError == ALUT_ERROR_UNSUPPORTED_FILE_TYPE || alutError == ALUT_ERROR_UNSUPPORTED_FILE_SUBTYPE)
        words += " (positional sounds need 8- or 16-bit PCM WAV)";
    return words;
}

}  // namespace

std::string alutLoadReason(const std::string& path, int alutError, ALenum alError) {
    if (std::string file = unloadableReason(path); !file.empty()) return file;
    if (alutError != ALUT_ERROR_NO_ERROR) return alutWords(alutError);
    if (alError != AL_NO_ERROR) {
        const ALchar* text = alGetString(alError);
        return std::string("OpenAL refused its samples (") + (text != nullptr ? text : "unknown error") + ")";
    }
    return "OpenAL gave it no buffer";
}

std::string sfmlLoadReason(const std::string& path) {
    if (std::string file = unloadableReason(path); !file.empty()) return file;
    char head[12] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, sizeof head);
    // A file shorter than 12 bytes fails the read, but gcount still tells how many arrived: 5
    // bytes give a 5-character start. The size test below must come before compare(8, ...), which
    // throws when the string is shorter than 8.
    const std::string start(head, static_cast<std::size_t>(in.gcount()));
    if (start.empty()) return "the file is empty";
    if (start.compare(0, 4, "OggS") == 0) return "its Ogg data cannot be decoded (Ogg Vorbis is played)";
    if (start.compare(0, 4, "fLaC") == 0) return "its FLAC data cannot be decoded";
    if (start.size() < 12 || start.compare(0, 4, "RIFF") != 0 || start.compare(8, 4, "WAVE") != 0)
        return "it is not a WAV, Ogg or FLAC file";
    // A broken WAV: ALUT reads the same format and says what is wrong in words.
    ALenum format = 0;
    ALsizei size = 0;
    ALfloat frequency = 0.0f;
    // ALUT holds an error until it is read, so an older one is dropped here and cannot be taken
    // for this load's.
    alutGetError();
    if (ALvoid* data = alutLoadMemoryFromFile(path.c_str(), &format, &size, &frequency)) {
        std::free(data);
        return "its WAV samples are in a form that cannot be decoded";
    }
    const int alutError = alutGetError();
    // Without ALUT set up there is nothing more to learn.
    if (alutError == ALUT_ERROR_INVALID_OPERATION || alutError == ALUT_ERROR_NO_ERROR)
        return "its WAV data cannot be decoded";
    return alutWords(alutError);
}

void reportUnloadableSound(const std::string& path, const std::string& reason) {
    std::cerr << "Sound file \"" << path << "\" cannot be loaded: " << reason << std::endl;
}

}  // namespace orv
