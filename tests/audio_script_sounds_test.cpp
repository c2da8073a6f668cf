// Script sounds and music (SFML on the shared device), recorded from the wave-file backend, and
// the engine's audio start-up as a player sees it on the console.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "audio_recording.h"

using namespace orv;
using namespace orv::test;

namespace {

// The one line of a machine without a usable audio device.
constexpr const char* kNoDevice =
    "No usable audio device: the game runs without sound (choose a device with ALSOFT_DRIVERS, for example "
    "ALSOFT_DRIVERS=pulse, or with an OpenAL Soft configuration file named by ALSOFT_CONF)";

}  // namespace

// "play" is heard once per call; "buffer" then "play" loads once; a name that fails reports on
// every call; "stream" switches tracks (a low tone, then a high one) and "stop" ends the music.
TEST(AudioScriptSounds, PlayStreamAndStopAreHeard) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("blip.wav", "synth 0.2 sine 800"));
    ASSERT_TRUE(scratch.makeSound("low.wav", "synth 3 sine 200"));
    ASSERT_TRUE(scratch.makeSound("high.wav", "synth 3 sine 1600"));
    std::string blip = scratch.path("blip.wav"), low = scratch.path("low.wav"), high = scratch.path("high.wav");
    std::string folder = scratch.path("music.ogg");
    std::filesystem::create_directory(folder);
    ChildRun run = runAudioChild(scratch, scratch.waveConfig("hrtf = false"), [&] {
        stopMusic();  // nothing opened yet: nothing happens
        preloadScriptSound(blip);
        playScriptSound(blip);
        stepFor(0.5);
        playScriptSound(blip);
        playScriptSound(scratch.path("missing.wav"));
        playScriptSound(scratch.path("missing.wav"));
        stepFor(0.5);
        streamMusic(low);
        stepFor(0.6);
        streamMusic(scratch.path("nomusic.ogg"));  // cannot be opened: plays nothing
        streamMusic(high);
        stepFor(0.6);
        stopMusic();
        stepFor(0.6);
        streamMusic(low);
        stepFor(0.6);
        streamMusic(folder);  // a folder cannot be opened either: the low track stops
        stepFor(0.6);
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("Successfully loaded sound file: " + blip + "\n"), 1) << run.out;
    EXPECT_EQ(run.count("Error loading sound file: " + scratch.path("missing.wav") + "\n"), 2) << run.out;

    // What is heard, in order, told by loudness and pitch rather than by times: a busy machine
    // delays each start by a varying amount. Each stretch lasts half a second or more; gaps
    // shorter than a quarter of a second (a stream's start) do not count as silence.
    Recording rec = scratch.recording();
    auto sequence = rec.stretches([](double rms, double crossings) -> std::string {
        if (rms < 0.002) return "silence";
        if (rms < 0.05) return "";  // fading edges
        if (std::fabs(crossings - 400) < 100) return "low";
        if (std::fabs(crossings - 1600) < 300) return "blip";
        if (std::fabs(crossings - 3200) < 500) return "high";
        return "";
    }, 2, 12);
    // Leading silence (before the first sound) is not part of the scenario.
    if (!sequence.empty() && sequence.front() == "silence") sequence.erase(sequence.begin());
    // Two blips with silence between; the low track, then the high one; "stop" ends it; the low
    // track again, ended by a stream that cannot be opened.
    EXPECT_EQ(sequence, (std::vector<std::string>{"blip", "silence", "blip", "silence", "low", "high", "silence",
                                                   "low", "silence"}));
}

// The engine's start-up on a device with HRTFs, none of them named "48000": the lines in order.
TEST(AudioScriptSounds, EngineStartUpLinesInOrder) {
    GameFolder game;
    game.scene("function init() util.exitGame() end\n");
    EngineRun run = game.run(20, "ALSOFT_CONF= ALSOFT_DRIVERS=null");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const char* inOrder[] = {"Opened \"No Output\"", "Successfully initialised OpenAL", "ARC_SOFT_HRTF supported!",
                             "AL_EXT_STEREO_ANGLES found", "Available HRTFs:", "    0: default-44100",
                             "HRTF \"48000\" not found", "Using default HRTF...", "HRTF enabled, using default-44100"};
    size_t pos = 0;
    for (const char* line : inOrder) {
        size_t found = run.out.find(std::string(line) + "\n", pos);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << run.out;
        pos = found;
    }
    EXPECT_EQ(run.out.find("Selecting HRTF"), std::string::npos);
    EXPECT_EQ(run.err.find("AL lib: (EE)"), std::string::npos) << "the device is released at exit\n" << run.err;
}

// No audio device at all: the engine says so and runs its scene to the end.
TEST(AudioScriptSounds, EngineRunsWithoutAnyAudioDevice) {
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    EngineRun run = game.run(20, "ALSOFT_CONF= ALSOFT_DRIVERS=nosuchbackend");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("scene ran")) << run.out;
    EXPECT_NE(run.err.find("Could not open a device!\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string(kNoDevice) + "\n"), std::string::npos) << run.err;
}

// OpenAL Soft's default output on Linux, ALSA, finds no sound card on these machines: ALSA's
// configuration errors, OpenAL Soft's and SFML's failures (about forty lines) are left out, and one
// line says that the game runs without sound and how to choose a device. Where a device opens, the
// libraries' lines come as they did (here OpenAL Soft's own, asked for with its log level).
TEST(AudioScriptSounds, WithoutASoundCardOneLineSaysSo) {
    GameFolder game;
    game.scene("function init() print('scene ran') util.exitGame() end\n");
    game.write("alsa.conf", "[general]\ndrivers = alsa\n");
    EngineRun silent = game.run(20, "env -u ALSOFT_DRIVERS ALSOFT_CONF=" + shellQuoted(game.path() + "/alsa.conf"));
    EXPECT_EQ(silent.exitCode, 0) << silent.err;
    EXPECT_TRUE(silent.hasLine("scene ran")) << silent.out;
    int audioLines = 0;
    for (const std::string& line : linesOf(silent.err)) {
        for (const char* library : {"ALSA lib", "AL lib", "internal OpenAL call", "Failed to open the audio device",
                                    "Expression:", "Error description:", "alGenSources", "AL_INVALID"})
            EXPECT_EQ(line.find(library), std::string::npos) << line;
        if (line == kNoDevice) ++audioLines;
    }
    EXPECT_EQ(audioLines, 1) << silent.err;
    // The audio lines of the engine's own set-up stay.
    for (const char* line : {"Could not open a device!\n", "Error: ALC_SOFT_HRTF not supported\n"})
        EXPECT_NE(silent.err.find(line), std::string::npos) << line << silent.err;
    EXPECT_TRUE(silent.hasLine("AL_EXT_STEREO_ANGLES not found")) << silent.out;
    EXPECT_LE(linesOf(silent.err).size(), 8u) << silent.err;

    EngineRun heard = game.run(20, "ALSOFT_CONF= ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=3");
    EXPECT_EQ(heard.exitCode, 0) << heard.err;
    EXPECT_TRUE(heard.hasLine("Opened \"No Output\"")) << heard.out;
    EXPECT_NE(heard.err.find("AL lib: (II)"), std::string::npos) << heard.err;
    EXPECT_EQ(heard.err.find("No usable audio device"), std::string::npos) << heard.err;
}

// A scene as a player writes it: a camera, and a sound given to an object with "setSound",
// played, then stopped with a fade. Heard on the camera's right; silent after the fade while
// "isPlaying" stays true.
TEST(AudioScriptSounds, ScriptedPositionalSoundIsPlacedAndFades) {
    GameFolder game;
    AudioScratch scratch;
    std::string sounds = game.path() + "/sounds/";
    game.write("sounds/.keep", "");
    ASSERT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + sounds + "tone.wav' synth 2 sine 500").c_str()), 0);
    game.settings("sndDir = \"" + sounds + "\"");
    game.scene(R"(
function init()
    local camera = gameObject.new()
    camera:addComponent("camera")
    gameObject.new():addComponent("lua", "driver.lua")
end
)");
    game.component("driver.lua", R"(
local steps = 0
local source
local rendered = false
function start()
    source = gameObject.new()
    source:setPos(-2, 0, 0)
    source:setSound("tone.wav")
end
-- Sounds are placed with the view of the camera's last render pass: the steps are counted from
-- the first pass on (a slow first frame may run many steps before it).
function onrender() rendered = true end
function fixedupdate()
    if not rendered then return end
    steps = steps + 1
    if steps == 10 then source:playSound() end
    if steps == 40 then source:stopSound(0.2) end
    if steps == 110 then print("isPlaying", source:isPlaying()); util.exitGame() end
end
)");
    EngineRun run = game.run(20, "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + scratch.waveConfig() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("isPlaying\ttrue")) << run.out;
    EXPECT_EQ(run.countLines("Generated a new sound effect buffer: 1"), 1) << run.out;
    Recording rec = scratch.recording();
    double t0 = rec.onset(0.01);
    ASSERT_GT(t0, 0.0) << "nothing recorded";
    EXPECT_GT(rec.rms(1, t0 + 0.06, t0 + 0.16), 1.4 * rec.rms(0, t0 + 0.06, t0 + 0.16)) << "on the right";
    double playing = rec.rmsBoth(t0 + 0.05, t0 + 0.2);
    EXPECT_GT(playing, 0.05);
    // The fade (0.2 s from 0.25 s after the start) silences the 2-second tone long before its end.
    double quiet = -1.0;
    for (double t = t0 + 0.2; quiet < 0.0 && t + 0.05 < rec.seconds(); t += 0.01)
        if (rec.rmsBoth(t, t + 0.05) < 0.1 * playing) quiet = t;
    EXPECT_GT(quiet, 0.0) << "faded out";
    EXPECT_LT(quiet, t0 + 1.5) << "faded out before the tone's end";
}
