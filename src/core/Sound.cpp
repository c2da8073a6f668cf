#include "core/Sound.h"

#include <AL/alc.h>
#include <AL/alut.h>

#include <cstdlib>
#include <iostream>

#include "core/AssetFile.h"
#include "core/SoundFileProblem.h"

namespace orv {

const char* alErrorName(ALenum code) {
    switch (code) {
        case AL_NO_ERROR: return " NO ERROR! ";
        case AL_INVALID_NAME: return "Invalid name";
        case AL_INVALID_ENUM: return " Invalid enum ";
        case AL_INVALID_VALUE: return " Invalid value ";
        case AL_INVALID_OPERATION: return " Invalid operation ";
        case AL_OUT_OF_MEMORY: return " Out of memory like! ";
        default: return " Don't know ";
    }
}

Sound::Sound(const std::string& path) {
    // Without a context there is nowhere to put the samples (and every AL call would report an
    // error): the load fails with one clear line.
    if (alcGetCurrentContext() == nullptr) {
        std::cerr << "Error loading file " << path << ": no audio device" << std::endl;
        _failed = true;
        return;
    }

    ALenum pending = alGetError();
    if (pending != AL_NO_ERROR) {
        std::cerr << "AL Error detected: " << std::flush;
        std::cout << alErrorName(pending) << std::endl;
    }

    // A folder, a device, a FIFO or an unreadable file is reported as ALUT reports a missing
    // file, without handing it to ALUT (reading a FIFO would block).
    ALvoid* data = nullptr;
    ALenum alutError = ALUT_ERROR_IO_ERROR;
    if (isLoadableFile(path)) {
        data = alutLoadMemoryFromFile(path.c_str(), &_format, &_dataSize, &_frequency);
        alutError = alutGetError();
    }
    // The buffer is filled whatever ALUT delivered: after a failed load OpenAL's complaint about
    // the empty data is part of the report below.
    alGenBuffers(1, &_buffer);
    alBufferData(_buffer, _format, data, data != nullptr ? _dataSize : 0, static_cast<ALsizei>(_frequency));
    // OpenAL keeps its own copy of the samples; ALUT's copy is ours to release.
    std::free(data);
    ALenum alError = alGetError();
    _alError = alError;
    _alutError = alutError;

    if (_buffer == 0 || alutError != ALUT_ERROR_NO_ERROR || alError != AL_NO_ERROR) {
        std::cerr << "AL Error detected: " << std::flush;
        std::cout << alErrorName(alError) << std::endl;
        std::cerr << "Error loading file " << path << ": " << alutGetErrorString(alutError) << std::endl;
        _failed = true;
    } else {
        std::cout << "Successfully loaded sound file: " << path << std::endl;
    }

    if (alGetError() != AL_NO_ERROR) std::cerr << "Assertion failed: alGetError() == AL_NONE" << std::endl;
}

Sound* loadSoundFile(const std::string& path) {
    auto* sound = new Sound(path);
    if (!sound->failed()) return sound;
    // Without a device the constructor's line says it all.
    if (alcGetCurrentContext() != nullptr) {
        std::cerr << "AL Error detected: " << std::flush;
        std::cout << sound->_alError << std::endl;
        std::cerr << "Error loading file: '" << alutGetErrorString(sound->_alutError) << "'" << std::endl;
        reportUnloadableSound(path, alutLoadReason(path, sound->_alutError, sound->_alError));
    }
    // A buffer generated for a failed load has no other user.
    if (sound->_buffer != 0) alDeleteBuffers(1, &sound->_buffer);
    delete sound;
    return nullptr;
}

}  // namespace orv
