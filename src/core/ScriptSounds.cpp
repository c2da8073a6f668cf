#include "core/ScriptSounds.h"

#include "core/AssetFile.h"
#include "core/SoundFileProblem.h"

#include <AL/alc.h>

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <iostream>
#include <map>

namespace orv {

namespace {

// Sounds and buffers are created once per name and kept until the process ends (so is the music
// stream): SFML closes its audio device when its last object goes, and the engine's positional
// sources share that device. closeScriptAudio releases them all at exit.
std::map<std::string, sf::Sound*>& scriptSounds() {
    static auto* table = new std::map<std::string, sf::Sound*>();
    return *table;
}

// Without a device (start-up reported it) script sounds do nothing: every SFML call would only
// add its own failure report.
bool noDevice() { return alcGetCurrentContext() == nullptr; }

sf::Music* musicStream = nullptr;

sf::Music& music() {
    if (musicStream == nullptr) musicStream = new sf::Music();
    return *musicStream;
}

// The table's sound for the name, loaded on first use; null when the file cannot be loaded (the
// next request tries again).
sf::Sound* loadScriptSound(const std::string& fileName) {
    auto found = scriptSounds().find(fileName);
    if (found != scriptSounds().end()) return found->second;
    auto* buffer = new sf::SoundBuffer();
    // SFML's decoders spin forever on a folder name: only regular files are handed to them.
    if (!isLoadableFile(fileName) || !buffer->loadFromFile(fileName)) {
        delete buffer;
        std::cout << "Error loading sound file: " << fileName << std::endl;
        reportUnloadableSound(fileName, sfmlLoadReason(fileName));
        return nullptr;
    }
    std::cout << "Successfully loaded sound file: " << fileName << std::endl;
    auto* sound = new sf::Sound();
    sound->setBuffer(*buffer);
    scriptSounds().emplace(fileName, sound);
    return sound;
}

}  // namespace

void openScriptAudio() { music(); }

void closeScriptAudio() {
    // Without a device they stay as they are: releasing them would only print SFML's failures.
    if (noDevice()) return;
    for (auto& entry : scriptSounds()) {
        const sf::SoundBuffer* buffer = entry.second->getBuffer();
        delete entry.second;
        delete buffer;
    }
    scriptSounds().clear();
    delete musicStream;
    musicStream = nullptr;
}

void preloadScriptSound(const std::string& fileName) {
    if (noDevice()) return;
    loadScriptSound(fileName);
}

void playScriptSound(const std::string& fileName) {
    if (noDevice()) return;
    if (sf::Sound* sound = loadScriptSound(fileName)) sound->play();
}

void streamMusic(const std::string& fileName) {
    if (noDevice()) return;
    // A track that cannot be opened stops the current one, as a failing open does in SFML. Names
    // that are no readable regular file never reach SFML (its decoders spin on a folder) and get
    // the line SFML prints for a missing file.
    if (!isLoadableFile(fileName)) {
        music().stop();
        std::cerr << "Failed to open sound file \"" << fileName << "\" (couldn't open stream)" << std::endl;
        reportUnloadableSound(fileName, unloadableReason(fileName));
        return;
    }
    if (music().openFromFile(fileName))
        music().play();
    else
        reportUnloadableSound(fileName, sfmlLoadReason(fileName));
}

void stopMusic() {
    if (noDevice()) return;
    music().stop();
}

}  // namespace orv
