#pragma once
// One OpenAL source on an object, placed every fixed step relative to the main camera (the
// listener), with a Doppler velocity, volume, a fade ramp and the reverb and low-pass filter
// that all sound components share.
#include <AL/al.h>

#include <glm/glm.hpp>
#include <string>

#include "DynamicBehaviour.h"

namespace orv {

class Sound;

class SoundComponent : public DynamicBehaviour {
public:
    // Takes the sound from the cache and creates the source, set up and stopped.
    explicit SoundComponent(const std::string& soundName);
    ~SoundComponent() override;

    void start() override {}
    void onDestroy() override {}
    void update() override {}
    // Fade ramp, camera-space position, Doppler velocity, gain, filter and rolloff.
    void fixedUpdate() override;
    void onRender() override {}
    // Attaches the source to the shared reverb and filter (creating them on first use).
    virtual void setupSource();

    // Plays from the start at full level.
    void play();
    // Ramps the level down to 0 over the given seconds; the source keeps playing silently.
    void fadeOut(float seconds);
    void setVolume(float volume) { _volume = volume; }
    // Applied at the next fixed step.
    void setRolloff(float rolloff) { _rolloff = rolloff; }
    // Stops the source and gives it another sound; it stays stopped.
    void setSound(const std::string& soundName);
    bool isPlaying() const;

    Sound* _snd = nullptr;
    ALuint _source = 0;
    glm::vec3 _lastOffset{0.0f};
    float _fadeTime = 1.0f;
    float _fade = 1.0f;
    float _volume = 1.0f;
    float _rolloff = 1.0f;
    // False until the first placement: the first step has no previous offset to derive a
    // velocity from.
    bool _hasLastOffset = false;
};

// How often the shared reverb, slot and filter were created (once per process).
extern float soundEffectCount;

}  // namespace orv
