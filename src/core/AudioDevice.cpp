#include "core/AudioDevice.h"

namespace orv {

// Placeholder until the audio subsystem lands.
void initAudio() {}

}  // namespace orv
