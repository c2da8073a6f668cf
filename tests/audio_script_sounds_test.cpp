// Script sounds and music (SFML on the shared device), recorded from the wave-file backend, and
// the engine's audio start-up as a player sees it on the console.
#include <gtest/gtest.h>

#include "GameFolder.h"
#include "audio_recording.h"

using namespace orv;
using namespace orv::test;

// "play" is heard once per call; "buffer" then "play" loads once; a name that fails reports on
// every call; "stream" switches tracks (a low tone, then a high one) and "stop" ends the music.
TEST(AudioScriptSounds, PlayStreamAndStopAreHeard) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("blip.wav", "synth 0.08 sine 800"));
    ASSERT_TRUE(scratch.makeSound("low.wav", "synth 3 sine 200"));
    ASSERT_TRUE(scratch.makeSound("high.wav", "synth 3 sine 1600"));
    std::string blip = scratch.path("blip.wav"), low = scratch.path("low.wav"), high = scratch.path("high.wav");
    ChildRun run = runAudioChild(scratch, scratch.waveConfig("hrtf = false"), [&] {
        stopMusic();  // nothing opened yet: nothing happens
        preloadScriptSound(blip);
        playScriptSound(blip);
        stepFor(0.25);
        playScriptSound(blip);
        playScriptSound(scratch.path("missing.wav"));
        playScriptSound(scratch.path("missing.wav"));
        stepFor(0.25);
        streamMusic(low);
        stepFor(0.3);
        streamMusic(scratch.path("nomusic.ogg"));  // cannot be opened: plays nothing
        streamMusic(high);
        stepFor(0.3);
        stopMusic();
        stepFor(0.3);
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("Successfully loaded sound file: " + blip + "\n"), 1) << run.out;
    EXPECT_EQ(run.count("Error loading sound file: " + scratch.path("missing.wav") + "\n"), 2) << run.out;

    Recording rec = scratch.recording();
    double t0 = rec.onset(0.01);
    ASSERT_GT(t0, 0.0) << "nothing recorded";
    // Two blips, 0.25 s apart, with silence between them and after them.
    double second = rec.onset(0.01, t0 + 0.12);
    EXPECT_NEAR(second - t0, 0.25, 0.06);
    EXPECT_LT(rec.rmsBoth(t0 + 0.1, second - 0.02), 0.002);
    double music = rec.onset(0.01, second + 0.12);
    EXPECT_NEAR(music - second, 0.25, 0.08);
    // The low track, then the high one: the crossing rate goes from ~400/s to ~3200/s.
    EXPECT_NEAR(rec.crossingRate(music + 0.05, music + 0.25), 400, 80);
    EXPECT_NEAR(rec.crossingRate(music + 0.4, music + 0.55), 3200, 400);
    EXPECT_GT(rec.rmsBoth(music + 0.4, music + 0.55), 0.05);
    EXPECT_LT(rec.rmsBoth(music + 0.7, music + 0.85), 0.002) << "stop ends the music";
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
    EXPECT_NE(run.err.find("No usable audio device: the game runs without sound\n"), std::string::npos) << run.err;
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
function start()
    source = gameObject.new()
    source:setPos(-2, 0, 0)
    source:setSound("tone.wav")
end
function fixedupdate()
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
    // Measured once the source is surely placed: a slow (sanitized) first frame may start it centred.
    EXPECT_GT(rec.rms(1, t0 + 0.06, t0 + 0.16), 1.4 * rec.rms(0, t0 + 0.06, t0 + 0.16)) << "on the right";
    double playing = rec.rmsBoth(t0 + 0.05, t0 + 0.2);
    EXPECT_GT(playing, 0.05);
    EXPECT_LT(rec.rmsBoth(t0 + 0.55, t0 + 0.7), 0.1 * playing) << "faded out";
}
