#include "core/AudioDevice.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ScriptSounds.h"
#include "core/StderrCapture.h"

namespace orv {

namespace {

LPALCGETSTRINGISOFT alcGetStringiSOFT = nullptr;
LPALCRESETDEVICESOFT alcResetDeviceSOFT = nullptr;

// Whether the current context was created here (and may be closed here) or belongs to SFML's
// audio module, which opened the default device first (see initAudio).
bool ownsContext = false;
bool active = false;

// What the libraries wrote on standard error while no device would open (ALSA's configuration
// errors, OpenAL Soft's and SFML's failures: about forty lines on a machine without a sound
// card). Shown as it came once a device opens after all; otherwise left out for the one line
// initAudio prints.
std::string heldLibraryOutput;

void showHeldOutput() {
    writeStderr(heldLibraryOutput);
    heldLibraryOutput.clear();
}

// Opens a device with the libraries' output held back.
ALCdevice* openDeviceQuietly(const ALCchar* name) {
    ALCdevice* device = nullptr;
    heldLibraryOutput += captureStderr([&] { device = alcOpenDevice(name); });
    if (device != nullptr) showHeldOutput();
    return device;
}

// The built-in option list: ask for the HRTF named "48000".
const char* kAudioOptions[] = {"-hrtf", "48000"};

// At exit: the device is released (which also completes the file of the wave backend). SFML
// closes the shared device when its last audio object goes.
void releaseAudio() {
    active = false;
    closeScriptAudio();
    if (ownsContext) closeAudioDevice();
}

}  // namespace

bool audioActive() { return active; }

int openAudioDevice(char const**& options, int& count) {
    ALCdevice* device = nullptr;
    if (options != nullptr && count > 1 && std::strcmp(options[0], "-device") == 0) {
        device = openDeviceQuietly(options[1]);
        if (device == nullptr) std::fprintf(stderr, "Failed to open \"%s\", trying default\n", options[1]);
        options += 2;
        count -= 2;
    }

    // SFML's audio module opens the default device and makes its own context current as soon as
    // its first audio object exists, and it cannot be pointed at another device. A second device
    // would mean two mixers (and two writers of the one output file of the wave backend), and
    // OpenAL Soft numbers sources per context, so SFML's sources would alias ours. When a context
    // is current already and no device was named, it is shared: one device, one context.
    ALCcontext* context = nullptr;
    if (device == nullptr && alcGetCurrentContext() != nullptr) {
        context = alcGetCurrentContext();
        device = alcGetContextsDevice(context);
        ownsContext = false;
    } else {
        if (device == nullptr) device = openDeviceQuietly(nullptr);
        if (device == nullptr) {
            std::fprintf(stderr, "Could not open a device!\n");
            return 1;
        }
        context = alcCreateContext(device, nullptr);
        if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
            if (context != nullptr) alcDestroyContext(context);
            alcCloseDevice(device);
            std::fprintf(stderr, "Could not set a context!\n");
            return 1;
        }
        ownsContext = true;
    }

    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT")) name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (name == nullptr || alcGetError(device) != ALC_NO_ERROR) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    std::printf("Opened \"%s\"\n", name != nullptr ? name : "");
    return 0;
}

void closeAudioDevice() {
    ALCcontext* context = alcGetCurrentContext();
    if (context == nullptr) return;
    ALCdevice* device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    // A context shared with SFML stays SFML's to release; the engine only lets go of it.
    if (ownsContext) {
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    ownsContext = false;
    active = false;
}

void initAudio() {
    // One set-up per process: ALUT refuses a second initialisation.
    static bool done = false;
    if (done) return;
    done = true;

    // SFML's audio module opens its device first (the music stream is its first object), so the
    // script sounds and the engine's sources share one device and context.
    heldLibraryOutput = captureStderr([] { openScriptAudio(); });
    if (alcGetCurrentContext() != nullptr) showHeldOutput();

    char const** options = kAudioOptions;
    int count = 2;
    if (openAudioDevice(options, count) == 0) std::printf("Successfully initialised OpenAL\n");

    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr || !alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        std::fprintf(stderr, "Error: ALC_SOFT_HRTF not supported\n");
        closeAudioDevice();
        device = nullptr;
    } else {
        std::printf("ARC_SOFT_HRTF supported!\n");
    }
    bool stereoAngles = alcGetCurrentContext() != nullptr && alIsExtensionPresent("AL_EXT_STEREO_ANGLES");
    std::printf("AL_EXT_STEREO_ANGLES%s found\n", stereoAngles ? "" : " not");

    // Without a device the HRTF steps have nothing to work on: they are skipped and the engine
    // runs on without sound (sound components and loads do nothing, see Sound and SoundComponent).
    if (device != nullptr) {
        const char* requested = (count > 1 && std::strcmp(options[0], "-hrtf") == 0) ? options[1] : nullptr;
        alcGetStringiSOFT = reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(device, "alcGetStringiSOFT"));
        alcResetDeviceSOFT = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));

        ALCint hrtfCount = 0;
        alcGetIntegerv(device, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &hrtfCount);
        if (hrtfCount == 0 || alcGetStringiSOFT == nullptr || alcResetDeviceSOFT == nullptr) {
            std::printf("No HRTFs found\n");
        } else {
            std::printf("Available HRTFs:\n");
            int selected = -1;
            for (ALCint i = 0; i < hrtfCount; ++i) {
                const ALCchar* name = alcGetStringiSOFT(device, ALC_HRTF_SPECIFIER_SOFT, i);
                std::printf("    %d: %s\n", i, name != nullptr ? name : "");
                if (requested != nullptr && name != nullptr && std::strcmp(name, requested) == 0) selected = i;
            }
            std::vector<ALCint> attributes{ALC_HRTF_SOFT, ALC_TRUE};
            if (selected >= 0) {
                std::printf("Selecting HRTF %d...\n", selected);
                attributes.push_back(ALC_HRTF_ID_SOFT);
                attributes.push_back(selected);
            } else {
                if (requested != nullptr) std::printf("HRTF \"%s\" not found\n", requested);
                std::printf("Using default HRTF...\n");
            }
            attributes.push_back(0);
            if (!alcResetDeviceSOFT(device, attributes.data()))
                std::printf("Failed to reset device: %s\n", alcGetString(device, alcGetError(device)));
        }

        ALCint hrtfState = 0;
        alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &hrtfState);
        if (hrtfState != 0) {
            const ALCchar* name = alcGetString(device, ALC_HRTF_SPECIFIER_SOFT);
            std::printf("HRTF enabled, using %s\n", name != nullptr ? name : "");
        } else {
            std::printf("HRTF not enabled!\n");
        }
        active = true;
    } else {
        // One line instead of the libraries' many, and what to do about it: OpenAL Soft picks
        // its output from ALSOFT_DRIVERS or from the configuration file ALSOFT_CONF names.
        heldLibraryOutput.clear();
        std::fprintf(stderr, "No usable audio device: the game runs without sound (choose a device with "
                             "ALSOFT_DRIVERS, for example ALSOFT_DRIVERS=pulse, or with an OpenAL Soft "
                             "configuration file named by ALSOFT_CONF)\n");
    }
    std::fflush(stdout);

    if (!alutInitWithoutContext(nullptr, nullptr)) {
        std::fprintf(stderr, "%s\n", alutGetErrorString(alutGetError()));
        std::exit(1);
    }
    std::atexit(releaseAudio);
}

}  // namespace orv
