#pragma once
// The OpenAL device and context, opened once by the Game constructor, with HRTF rendering asked
// for through ALC_SOFT_HRTF, and ALUT initialised on top of the context.
#include <AL/alc.h>

namespace orv {

// The whole audio set-up: device, HRTF selection, ALUT. Returns when ALUT is ready; ends the
// process with exit code 1 when ALUT cannot be initialised. Without a usable device the engine
// runs on without sound.
void initAudio();

// Opens a device and makes a context current. A leading "-device" option (two entries) names the
// device and is consumed: `options` moves past it and `count` drops by 2. Returns 0 on success,
// 1 on failure.
int openAudioDevice(char const**& options, int& count);

// Makes no context current and releases the context and device the engine opened itself.
void closeAudioDevice();

// True when initAudio left a current context with HRTF support: positional sound is live.
bool audioActive();

}  // namespace orv
