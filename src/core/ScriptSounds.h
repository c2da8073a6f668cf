#pragma once
// Sounds that belong to no object, played by scripts by file name, and the single music stream.
// They go through SFML's audio module; names are paths as the script gives them (relative to the
// working directory), with no fallback sound.
#include <string>

namespace orv {

// "buffer": loads the file into the script sound table unless it is there; plays nothing.
void preloadScriptSound(const std::string& fileName);
// "play": loads the file if needed and plays its sound (one voice per name).
void playScriptSound(const std::string& fileName);
// "stream": opens the file on the music stream and plays it; a file that cannot be opened plays nothing.
void streamMusic(const std::string& fileName);
// "stop": stops the music stream.
void stopMusic();

// Creates the music stream. SFML's audio module opens its device with its first object, so
// initAudio calls this before it sets up the device it then shares with SFML.
void openScriptAudio();
// Releases the script sounds and the music stream; with them SFML closes its device. Called at exit.
void closeScriptAudio();

}  // namespace orv
