#pragma once
// The C library's generators that the game's randomness comes from.
namespace orv::platform {

// Restarts the generator Lua's math.random draws from at `seed`: random() where Lua is built for
// POSIX (Linux), rand() elsewhere (Windows has no random()). The engine's own draws use rand(),
// seeded by the caller with std::srand.
void seedScriptRandom(unsigned seed);

}  // namespace orv::platform
