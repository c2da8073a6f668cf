#pragma once
// One OpenAL buffer filled from a sound file through ALUT. The sound cache creates each Sound
// once per file name and owns it for the whole run.
#include <AL/al.h>

#include <string>

namespace orv {

class Sound {
public:
    // Loads the file; check failed() afterwards (the loader below does).
    explicit Sound(const std::string& path);
    virtual ~Sound() = default;

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool failed() const { return _failed; }

    ALuint _buffer = 0;   // OpenAL buffer name; 0 if none could be generated
    ALenum _format = 0;   // format reported by ALUT
    ALsizei _dataSize = 0;
    ALfloat _frequency = 0.0f;

    // The outcome of the load, kept for the loader's report.
    bool _failed = false;
    ALenum _alError = AL_NO_ERROR;
    int _alutError = 0;
};

// The sound loader of the cache: a new Sound, or null (after its messages) when the file could
// not be loaded.
Sound* loadSoundFile(const std::string& path);

// The name printed for an AL error code (" NO ERROR! ", " Invalid enum ", ...).
const char* alErrorName(ALenum code);

}  // namespace orv
