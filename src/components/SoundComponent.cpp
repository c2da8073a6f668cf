#include "components/SoundComponent.h"

#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <iostream>

#include "GameObject.h"
#include "Time.h"
#include "components/CameraComponent.h"
#include "core/AudioDevice.h"
#include "core/ResourceCache.h"
#include "core/Sound.h"

namespace orv {

float soundEffectCount = 0.0f;

namespace {

// The shared EFX objects. The effect name starts as all ones: not created yet.
constexpr ALuint kNotCreated = 0xFFFFFFFFu;
ALuint sharedEffect = kNotCreated;
ALuint sharedSlot = 0;
ALuint sharedFilter = 0;
// False when the device has no EFX or setting the effect up failed: sources then play dry.
bool effectsUsable = false;

LPALGENEFFECTS alGenEffects = nullptr;
LPALEFFECTI alEffecti = nullptr;
LPALEFFECTF alEffectf = nullptr;
LPALEFFECTFV alEffectfv = nullptr;
LPALGENAUXILIARYEFFECTSLOTS alGenAuxiliaryEffectSlots = nullptr;
LPALAUXILIARYEFFECTSLOTI alAuxiliaryEffectSloti = nullptr;
LPALAUXILIARYEFFECTSLOTF alAuxiliaryEffectSlotf = nullptr;
LPALGENFILTERS alGenFilters = nullptr;
LPALFILTERI alFilteri = nullptr;
LPALFILTERF alFilterf = nullptr;

template <typename T>
void fetch(T& pointer, const char* name) {
    pointer = reinterpret_cast<T>(alGetProcAddress(name));
}

bool fetchEfx() {
    ALCcontext* context = alcGetCurrentContext();
    if (context == nullptr || !alcIsExtensionPresent(alcGetContextsDevice(context), "ALC_EXT_EFX")) return false;
    fetch(alGenEffects, "alGenEffects");
    fetch(alEffecti, "alEffecti");
    fetch(alEffectf, "alEffectf");
    fetch(alEffectfv, "alEffectfv");
    fetch(alGenAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots");
    fetch(alAuxiliaryEffectSloti, "alAuxiliaryEffectSloti");
    fetch(alAuxiliaryEffectSlotf, "alAuxiliaryEffectSlotf");
    fetch(alGenFilters, "alGenFilters");
    fetch(alFilteri, "alFilteri");
    fetch(alFilterf, "alFilterf");
    return alGenEffects && alEffecti && alEffectf && alEffectfv && alGenAuxiliaryEffectSlots &&
           alAuxiliaryEffectSloti && alAuxiliaryEffectSlotf && alGenFilters && alFilteri && alFilterf;
}

// The reverb every sound component sends to: a large, soft room.
void setReverbParameters() {
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alEffectf(sharedEffect, AL_EAXREVERB_DENSITY, 1.0f);
    alEffectf(sharedEffect, AL_EAXREVERB_DIFFUSION, 0.81f);
    alEffectf(sharedEffect, AL_EAXREVERB_GAIN, 0.3162f);
    alEffectf(sharedEffect, AL_EAXREVERB_GAINHF, 0.3981f);
    alEffectf(sharedEffect, AL_EAXREVERB_GAINLF, 0.8913f);
    alEffectf(sharedEffect, AL_EAXREVERB_DECAY_TIME, 3.42f);
    alEffectf(sharedEffect, AL_EAXREVERB_DECAY_HFRATIO, 0.94f);
    alEffectf(sharedEffect, AL_EAXREVERB_DECAY_LFRATIO, 1.31f);
    alEffectf(sharedEffect, AL_EAXREVERB_REFLECTIONS_GAIN, 0.7079f);
    alEffectf(sharedEffect, AL_EAXREVERB_REFLECTIONS_DELAY, 0.051f);
    alEffectfv(sharedEffect, AL_EAXREVERB_REFLECTIONS_PAN, zero);
    alEffectf(sharedEffect, AL_EAXREVERB_LATE_REVERB_GAIN, 0.7079f);
    alEffectf(sharedEffect, AL_EAXREVERB_LATE_REVERB_DELAY, 0.047f);
    alEffectfv(sharedEffect, AL_EAXREVERB_LATE_REVERB_PAN, zero);
    alEffectf(sharedEffect, AL_EAXREVERB_ECHO_TIME, 0.214f);
    alEffectf(sharedEffect, AL_EAXREVERB_ECHO_DEPTH, 0.05f);
    alEffectf(sharedEffect, AL_EAXREVERB_MODULATION_TIME, 0.25f);
    alEffectf(sharedEffect, AL_EAXREVERB_MODULATION_DEPTH, 0.0f);
    alEffectf(sharedEffect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, 0.9943f);
    alEffectf(sharedEffect, AL_EAXREVERB_HFREFERENCE, 5000.0f);
    alEffectf(sharedEffect, AL_EAXREVERB_LFREFERENCE, 155.3f);
    alEffectf(sharedEffect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, 0.0f);
    alEffecti(sharedEffect, AL_EAXREVERB_DECAY_HFLIMIT, AL_TRUE);
}

// Creates the shared effect, slot and filter once per process. A device without EFX, or an
// effect that cannot be set up, leaves the sources without reverb and filter (never a call
// through a missing entry point).
void createSharedEffects() {
    if (!fetchEfx()) {
        sharedEffect = 0;
        std::cerr << "EFX not available: sounds play without reverb" << std::endl;
        return;
    }
    alGetError();
    alGenEffects(1, &sharedEffect);
    alGenAuxiliaryEffectSlots(1, &sharedSlot);
    alEffecti(sharedEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() != AL_NO_ERROR) {
        std::cerr << "Assertion failed: alGetError() == AL_NO_ERROR && \"Failed to set effect slot\"" << std::endl;
        if (sharedEffect == kNotCreated) sharedEffect = 0;
        return;
    }
    setReverbParameters();
    alAuxiliaryEffectSloti(sharedSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(sharedEffect));
    alAuxiliaryEffectSloti(sharedSlot, AL_EFFECTSLOT_AUXILIARY_SEND_AUTO, AL_TRUE);
    alGenFilters(1, &sharedFilter);
    alFilteri(sharedFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    effectsUsable = true;
    soundEffectCount += 1.0f;
    std::cout << "Generated a new sound effect buffer: " << soundEffectCount << std::endl;
}

}  // namespace

SoundComponent::SoundComponent(const std::string& soundName) {
    // Without a device (the start-up said so) there is no sound and no source: every operation
    // below then does nothing, without a message per component.
    if (!audioActive()) return;
    _snd = ResourceCache::getSound(soundName);
    if (_snd == nullptr) std::cerr << "Assertion failed: _snd != NULL" << std::endl;
    alGenSources(1, &_source);
    if (_snd != nullptr) alSourcei(_source, AL_BUFFER, static_cast<ALint>(_snd->_buffer));
    setupSource();
}

SoundComponent::~SoundComponent() {
    if (_source != 0) alDeleteSources(1, &_source);
}

void SoundComponent::setupSource() {
    if (_source == 0) return;
    if (sharedEffect == kNotCreated) createSharedEffects();
    if (!effectsUsable) return;
    // Errors left pending by earlier calls are not this set-up's.
    alGetError();
    alSourcei(_source, AL_DIRECT_FILTER, static_cast<ALint>(sharedFilter));
    alAuxiliaryEffectSloti(sharedSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(sharedEffect));
    alAuxiliaryEffectSlotf(sharedSlot, AL_EFFECTSLOT_GAIN, 0.4f);
    alSourcef(_source, AL_AIR_ABSORPTION_FACTOR, 4.0f);
    alSource3i(_source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(sharedSlot), 0, static_cast<ALint>(sharedFilter));
    if (alGetError() != AL_NO_ERROR)
        std::cerr << "Assertion failed: alGetError() == AL_NO_ERROR && \"Failed to setup sound source\"" << std::endl;
}

void SoundComponent::play() {
    if (_source != 0) alSourcePlay(_source);
    _fadeTime = 1.0f;
    _fade = 1.0f;
}

void SoundComponent::fadeOut(float seconds) {
    // A duration of zero (or less) silences at the next step rather than dividing by zero.
    _fadeTime = -std::max(seconds, 0.0f);
}

void SoundComponent::setSound(const std::string& soundName) {
    if (!audioActive()) return;
    if (_source != 0) alSourceStop(_source);
    _snd = ResourceCache::getSound(soundName);
    if (_snd == nullptr) std::cerr << "Assertion failed: _snd != NULL" << std::endl;
    if (_source != 0) {
        alGetError();
        alSourcei(_source, AL_BUFFER, _snd != nullptr ? static_cast<ALint>(_snd->_buffer) : 0);
        // Reported, and ALUT stays up: later sound loads still work.
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) std::cerr << alGetString(error) << std::endl;
    }
    setupSource();
}

bool SoundComponent::isPlaying() const {
    if (_source == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundComponent::fixedUpdate() {
    float dt = fixedDelta();
    if (_fadeTime == 0.0f)
        _fade = 0.0f;
    else
        _fade = std::clamp(_fade + dt / _fadeTime, 0.0f, 1.0f);
    if (_source == 0 || _owner == nullptr) return;

    if (mainCamera != nullptr && mainCamera->_owner != nullptr) {
        glm::vec3 p(_owner->_worldTransform[3]);
        glm::vec3 c(mainCamera->_owner->_worldTransform[3]);
        // The listener stays at OpenAL's defaults (origin, facing -z): positions are camera space.
        glm::vec4 v = mainCamera->_view * glm::vec4(p, 1.0f);
        alSource3f(_source, AL_POSITION, v.x, v.y, v.z);

        glm::vec3 offset = p - c;
        float step = dt != 0.0f ? dt : kFixedStep;
        glm::vec3 velocity(0.0f);
        if (_hasLastOffset) velocity = (offset - _lastOffset) / step;
        _lastOffset = offset;
        _hasLastOffset = true;
        // The velocity is turned into camera space like the position, so the Doppler shift
        // follows the listener's view.
        velocity = glm::mat3(mainCamera->_view) * velocity;
        alSource3f(_source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    }

    alSourcef(_source, AL_GAIN, _volume * _fade);
    if (effectsUsable) {
        alFilterf(sharedFilter, AL_LOWPASS_GAIN, 1.0f);
        alFilterf(sharedFilter, AL_LOWPASS_GAINHF, 1.0f);
        alSource3i(_source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(sharedSlot), 0,
                   static_cast<ALint>(sharedFilter));
        alSourcei(_source, AL_DIRECT_FILTER, static_cast<ALint>(sharedFilter));
    }
    alSourcef(_source, AL_ROLLOFF_FACTOR, _rolloff);
}

}  // namespace orv
