#pragma once
// The OpenAL device and context, opened once by the Game constructor.

namespace orv {

void initAudio();

}  // namespace orv
