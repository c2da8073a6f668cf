// What the sound components play, recorded from OpenAL Soft's wave-file backend: placement
// relative to the camera, HRTF, distance, fades, volume and the reverb tail.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "audio_recording.h"
#include "components/CameraComponent.h"
#include "components/SoundComponent.h"

using namespace orv;
using namespace orv::test;

namespace {

// A camera at the origin with the view the render pass gives it: it looks along world +z, and
// world -x is its right.
GameObject* makeCamera() {
    auto* object = new GameObject(nullptr);
    auto* camera = new CameraComponent();
    object->addComponent(camera);
    registerAndStart();
    camera->_view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, -1.0f));  // half a turn about y
    return object;
}

SoundComponent* makeSource(float x, float y, float z, const std::string& sound) {
    auto* object = new GameObject(nullptr);
    object->setPos(x, y, z);
    auto* component = new SoundComponent(sound);
    object->addComponent(component);
    registerAndStart();
    return component;
}

}  // namespace

// A tone at world -x is on the right of a camera that looks along +z: louder in the right channel,
// with HRTF as well as with OpenAL Soft's plain stereo panning (which leaks about -11 dB into the
// far ear, so neither is right-only).
TEST(AudioMix, SourceOnTheCamerasRightIsLouderOnTheRight) {
    // Measured right/left ratios: about 3.5 with plain panning, about 1.9 with HRTF.
    struct Case { const char* general; const char* hrtfLine; double minRatio; };
    for (Case c : {Case{"hrtf = false", "HRTF not enabled!", 2.5}, Case{"", "HRTF enabled, using default-44100", 1.4}}) {
        SCOPED_TRACE(c.general);
        AudioScratch scratch;
        ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 0.6 sine 500"));
        ChildRun run = runAudioChild(scratch, scratch.waveConfig(c.general), [] {
            makeCamera();
            SoundComponent* source = makeSource(-2, 0, 0, "tone.wav");
            stepFor(0.05);
            source->play();
            stepFor(0.5);
        });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.hasLine(c.hrtfLine)) << run.out;
        Recording rec = scratch.recording();
        double start = rec.onset(0.01);
        ASSERT_GT(start, 0.0) << "nothing recorded";
        // The first 45 ms hold the direct sound only: the reverb's reflections come 51 ms late.
        double left = rec.rms(0, start + 0.005, start + 0.045), right = rec.rms(1, start + 0.005, start + 0.045);
        EXPECT_GT(right, 0.05);
        EXPECT_GT(right, c.minRatio * left);
        EXPECT_GT(left, 0.1 * right) << "the far ear hears it too";
    }
}

// One run, one tone: full level, then volume 0.25, then a fade-out over 0.2 s. The fade reaches
// silence (only the reverb's tail remains) while the source still counts as playing.
TEST(AudioMix, VolumeAndFadeOut) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 3 sine 500"));
    bool playingAfterFade = false;
    ChildRun run = runAudioChild(scratch, scratch.waveConfig("hrtf = false"), [&] {
        makeCamera();
        SoundComponent* source = makeSource(0, 0, 1, "tone.wav");
        source->play();
        stepFor(0.3);
        source->setVolume(0.25f);
        stepFor(0.3);
        source->setVolume(1.0f);
        stepFor(0.2);
        source->fadeOut(0.2f);
        stepFor(0.5);
        playingAfterFade = source->isPlaying();
        std::cout << "playing after fade: " << playingAfterFade << std::endl;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("playing after fade: 1")) << run.out;
    Recording rec = scratch.recording();
    double t0 = rec.onset(0.01);
    ASSERT_GT(t0, 0.0);
    double full = rec.rmsBoth(t0 + 0.1, t0 + 0.28);
    double quarter = rec.rmsBoth(t0 + 0.4, t0 + 0.58);
    double fadedOut = rec.rmsBoth(t0 + 1.1, t0 + 1.25);
    EXPECT_NEAR(quarter / full, 0.25, 0.1);
    EXPECT_LT(fadedOut, 0.1 * full);
}

// A source ten units away is much quieter than one at one unit; with rolloff 0 it is not.
TEST(AudioMix, DistanceFallsOffUnlessRolloffIsZero) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 0.25 sine 500"));
    ChildRun run = runAudioChild(scratch, scratch.waveConfig("hrtf = false"), [&] {
        makeCamera();
        SoundComponent* sources[3] = {makeSource(0, 0, 1, "tone.wav"), makeSource(0, 0, 10, "tone.wav"),
                                      makeSource(0, 0, 10, "tone.wav")};
        sources[2]->setRolloff(0.0f);
        for (SoundComponent* s : sources) {
            s->play();
            stepFor(0.6);
        }
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Recording rec = scratch.recording();
    double t0 = rec.onset(0.01);
    ASSERT_GT(t0, 0.0);
    // Measured by loudness, not by times (a busy machine spaces the starts unevenly): the source
    // without rolloff is the next loud onset after the near tone; the far tone lies between them,
    // so nothing there may come near the near tone's level.
    double t2 = rec.onset(0.1, t0 + 0.3);
    ASSERT_GT(t2, 0.0) << "the source without rolloff";
    double near = rec.rmsBoth(t0 + 0.05, t0 + 0.2), flat = rec.rmsBoth(t2 + 0.05, t2 + 0.2), far = 0.0;
    for (double t = t0 + 0.3; t + 0.15 < t2; t += 0.01) far = std::max(far, rec.rmsBoth(t, t + 0.15));
    EXPECT_GT(far, 0.0) << "the far tone is heard";
    EXPECT_LT(far, 0.3 * near);
    EXPECT_GT(flat, 0.7 * near);
}

// A short blip leaves the shared reverb ringing after it stopped.
TEST(AudioMix, ReverbLeavesATail) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("blip.wav", "synth 0.1 sine 700"));
    ChildRun run = runAudioChild(scratch, scratch.waveConfig("hrtf = false"), [&] {
        makeCamera();
        makeSource(0, 0, 1, "blip.wav")->play();
        stepFor(0.6);
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Recording rec = scratch.recording();
    double t0 = rec.onset(0.01);
    ASSERT_GT(t0, 0.0);
    double blip = rec.rmsBoth(t0 + 0.02, t0 + 0.09), tail = rec.rmsBoth(t0 + 0.15, t0 + 0.4);
    EXPECT_GT(tail, 0.02 * blip);
    EXPECT_LT(tail, blip);
}
