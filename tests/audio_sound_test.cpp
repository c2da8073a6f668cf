// Sound loading through the cache, the sound component's set-up and its script methods, with
// the null backend (nothing is recorded) and with no usable device at all.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "LuaScript.h"
#include "audio_recording.h"
#include "components/CameraComponent.h"
#include "components/SoundComponent.h"
#include "core/ResourceCache.h"
#include "core/Sound.h"
#include "lua/ComponentMethods.h"

using namespace orv;
using namespace orv::test;

// Missing and unloadable files fall back to "error.wav" with their messages (once per name); the
// cache shares one Sound per name; the shared reverb is created once for many components.
TEST(AudioSound, CacheFallbackAndSharedEffect) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 0.2 sine 440"));
    ASSERT_TRUE(scratch.makeSound("wide.wav", "synth 0.2 sine 440", 1, 32));  // ALUT rejects 32-bit
    ASSERT_TRUE(scratch.makeSound("error.wav", "synth 0.2 square 660"));
    ASSERT_TRUE(scratch.makeSound("late.wav", "synth 0.2 sine 300"));
    ChildRun run = runAudioChild(scratch, "", [] {
        auto report = [](const char* what, bool value) { std::cout << what << ": " << value << std::endl; };
        Sound* tone = ResourceCache::getSound("tone.wav");
        Sound* fallback = ResourceCache::getSound("error.wav");
        report("same tone", tone == ResourceCache::getSound("tone.wav"));
        report("missing gives fallback", ResourceCache::getSound("missing.wav") == fallback);
        report("missing again", ResourceCache::getSound("missing.wav") == fallback);
        report("32-bit gives fallback", ResourceCache::getSound("wide.wav") == fallback);
        report("tone has a buffer", tone != nullptr && tone->_buffer != 0);
        for (int i = 0; i < 3; ++i) {
            auto* object = new GameObject(nullptr);
            object->addComponent(new SoundComponent(i == 0 ? "tone.wav" : "missing.wav"));
        }
        registerAndStart();
        stepFor(0.05);
        // An AL error while attaching a buffer is reported; ALUT stays up for later loads.
        auto* object = new GameObject(nullptr);
        auto* sound = new SoundComponent("tone.wav");
        object->addComponent(sound);
        tone->_buffer = 0x7777;
        sound->setSound("tone.wav");
        report("loads after the error", ResourceCache::getSound("late.wav") != fallback);
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Invalid Value\n"), std::string::npos) << run.err;
    for (const char* line : {"loads after the error: 1", "same tone: 1", "missing gives fallback: 1", "missing again: 1", "32-bit gives fallback: 1",
                             "tone has a buffer: 1", "Generated a new sound effect buffer: 1"})
        EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
    EXPECT_EQ(run.count("Successfully loaded sound file: " + scratch.path("tone.wav") + "\n"), 1);
    EXPECT_EQ(run.count("Successfully loaded sound file: " + scratch.path("error.wav") + "\n"), 1);
    EXPECT_EQ(run.count("Error loading Sound: missing.wav\n"), 1) << run.out;
    EXPECT_EQ(run.count("Error loading Sound: wide.wav\n"), 1) << run.out;
    EXPECT_EQ(run.count("Generated a new sound effect buffer"), 1);
    EXPECT_NE(run.err.find("Error loading file " + scratch.path("missing.wav") + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Unsupported mode within an otherwise usable file type"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Assertion failed"), std::string::npos) << run.err;
}

// Without the fallback file a missing sound yields null once per lookup (no endless fallback
// chase), and the component reports it and stays harmless.
TEST(AudioSound, MissingFallbackGivesNullAndAHarmlessComponent) {
    AudioScratch scratch;
    ChildRun run = runAudioChild(scratch, "", [] {
        bool null = ResourceCache::getSound("missing.wav") == nullptr;
        std::cout << "null: " << null << std::endl;
        auto* object = new GameObject(nullptr);
        auto* sound = new SoundComponent("missing.wav");
        object->addComponent(sound);
        registerAndStart();
        sound->play();
        sound->setSound("other.wav");
        stepFor(0.05);
        std::cout << "playing: " << sound->isPlaying() << std::endl;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("null: 1")) << run.out;
    EXPECT_TRUE(run.hasLine("playing: 0")) << run.out;
    EXPECT_EQ(run.count("Error loading Sound: error.wav\n"), 1) << run.out;
    EXPECT_NE(run.err.find("Assertion failed: _snd != NULL"), std::string::npos) << run.err;
}

// With no usable device at all: the start-up says so, and every sound operation, the cache and
// the script sounds stay safe.
TEST(AudioSound, NoDeviceRunsOnWithoutSound) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 0.2 sine 440"));
    ChildRun run = runAudioChild(scratch, "drivers:nosuchbackend", [&] {
        auto* object = new GameObject(nullptr);
        auto* sound = new SoundComponent("tone.wav");
        object->addComponent(sound);
        registerAndStart();
        sound->play();
        sound->setVolume(0.5f);
        sound->fadeOut(0.1f);
        sound->setSound("tone.wav");
        stepFor(0.05);
        std::cout << "playing: " << sound->isPlaying() << std::endl;
        playScriptSound(scratch.path("tone.wav"));
        streamMusic(scratch.path("tone.wav"));
        stopMusic();
        std::cout << "still here" << std::endl;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("still here")) << run.out;
    EXPECT_TRUE(run.hasLine("playing: 0")) << run.out;
    EXPECT_FALSE(run.hasLine("Successfully initialised OpenAL"));
    EXPECT_TRUE(run.hasLine("AL_EXT_STEREO_ANGLES not found")) << run.out;
    for (const char* line : {"Could not open a device!", "Error: ALC_SOFT_HRTF not supported",
                             "No usable audio device: the game runs without sound (choose a device with "
                             "ALSOFT_DRIVERS, for example ALSOFT_DRIVERS=pulse, or with an OpenAL Soft "
                             "configuration file named by ALSOFT_CONF)"})
        EXPECT_NE(run.err.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << run.err;
    EXPECT_EQ(run.err.find("_snd != NULL"), std::string::npos) << "one start-up line says it all";
}

namespace {

const luaL_Reg kSoundMethods[] = {{"playSound", luaPlaySound}, {"isPlaying", luaIsPlaying}, {"setSound", luaSetSound},
                                  {"stopSound", luaStopSound}, {"setVolume", luaSetVolume}, {nullptr, nullptr}};

// Runs a chunk with the sound methods on the global "obj"; errors are printed.
void runLua(GameObject* object, const char* chunk) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_newmetatable(L, "orv.gameObject");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_setfuncs(L, kSoundMethods, 0);
    lua_pop(L, 1);
    LuaScript::pushHandle(L, object);
    luaL_setmetatable(L, "orv.gameObject");
    lua_setglobal(L, "obj");
    if (luaL_dostring(L, chunk) != LUA_OK) std::cout << "lua error: " << lua_tostring(L, -1) << std::endl;
    lua_close(L);
}

}  // namespace

// The object methods: messages without a component, "setSound" creating one (stopped, with
// its rolloff), fades from "stopSound" and "setVolume", bad arguments reported.
TEST(AudioSound, ObjectMethods) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 2 sine 440"));
    ChildRun run = runAudioChild(scratch, "", [] {
        auto* object = new GameObject(nullptr);
        registerAndStart();
        runLua(object, R"(
            obj:playSound(); obj:stopSound(); obj:setVolume(0.5)
            print("isPlaying without sound", obj:isPlaying())
            obj:setSound("tone.wav", 3)
            print("isPlaying after setSound", obj:isPlaying())
        )");
        auto* sound = object->getComponent<SoundComponent>();
        std::cout << "created: " << (sound != nullptr) << " rolloff " << (sound ? sound->_rolloff : -1) << std::endl;
        runLua(object, R"(
            obj:playSound("ignored", 1, 2)
            print("isPlaying after play", obj:isPlaying())
            obj:stopSound()
        )");
        std::cout << "fade time " << sound->_fadeTime << std::endl;
        runLua(object, R"(
            obj:stopSound(2); obj:isPlaying()
        )");
        std::cout << "fade time " << sound->_fadeTime << std::endl;
        runLua(object, R"(
            obj:setVolume(0.25)
            obj:setSound("tone.wav", "loud")
            print("isPlaying after setSound", obj:isPlaying())
            obj:setSound()
        )");
        std::cout << "volume " << sound->_volume << " rolloff " << sound->_rolloff << std::endl;
        runLua(object, "obj:playSound(); obj:setVolume()");
        std::cout << "fade time " << sound->_fadeTime << std::endl;
        std::cout << "components " << object->getComponents().size() << std::endl;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"ATTEMPTED TO PLAY A SOUND THAT DOES NOT EXIST ", "ATTEMPTED TO STOP A SOUND THAT DOES NOT EXIST ",
                             "ATTEMPTED TO CHANGE VOLUME ON A NON-EXISTANT SOUND ", "isPlaying without sound\tfalse",
                             "isPlaying after setSound\tfalse", "created: 1 rolloff 3", "isPlaying after play\ttrue",
                             "fade time -0.1", "fade time -2", "setSound: rolloff \"loud\" is not a number, ignored",
                             "volume 0.25 rolloff 3", "components 1"})
        EXPECT_TRUE(run.hasLine(line)) << line << "\n" << run.out;
    EXPECT_EQ(run.count("fade time -0.1\n"), 2);
    EXPECT_NE(run.out.find("lua error: [string \"...\"]:5: setSound needs a sound file name"), std::string::npos)
        << run.out;
}

// The Doppler velocity: at rest on the first step (no earlier position to compare with), then the
// motion relative to the camera per step, turned into camera space like the position. With
// timeScale 0 the fade stands still and the velocity uses the plain fixed step.
TEST(AudioSound, VelocityAndFadeFollowTheFixedStep) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 1 sine 440"));
    ChildRun run = runAudioChild(scratch, "", [] {
        auto* cameraObject = new GameObject(nullptr);
        auto* camera = new CameraComponent();
        cameraObject->addComponent(camera);
        camera->_view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, -1.0f));  // half a turn about y
        auto* object = new GameObject(nullptr);
        object->setPos(0, 0, 2);
        auto* sound = new SoundComponent("tone.wav");
        object->addComponent(sound);
        registerAndStart();
        auto step = [&] {
            Registry::instance().walkRoots([](GameObject* o) { o->fixedUpdate(); });
            ALfloat p[3], v[3];
            alGetSource3f(sound->_source, AL_POSITION, &p[0], &p[1], &p[2]);
            alGetSource3f(sound->_source, AL_VELOCITY, &v[0], &v[1], &v[2]);
            std::printf("pos %.2f %.2f %.2f vel %.1f %.1f %.1f fade %.3f\n", p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f, v[0] + 0.0f,
                        v[1] + 0.0f, v[2] + 0.0f, sound->_fade);
            std::fflush(stdout);
        };
        step();
        object->setPos(0.1f, 0, 2);
        step();
        sound->play();
        sound->fadeOut(1.0f);
        timeScale = 0.0f;
        object->setPos(0.2f, 0, 2);
        step();
        timeScale = 1.0f;
        step();
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The world transform follows at the end of each traversal, so the source trails its object
    // by one step.
    const char* expected = "pos 0.00 0.00 -2.00 vel 0.0 0.0 0.0 fade 1.000\n"
                           "pos 0.00 0.00 -2.00 vel 0.0 0.0 0.0 fade 1.000\n"
                           "pos -0.10 0.00 -2.00 vel -12.0 0.0 0.0 fade 1.000\n"
                           "pos -0.20 0.00 -2.00 vel -12.0 0.0 0.0 fade 0.992\n";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
}

// An effect the device refuses (OpenAL Soft told to leave out EAX reverb) is reported by the
// effect check; sounds then play without reverb instead of stopping the engine.
TEST(AudioSound, RefusedEffectLeavesSoundsDry) {
    AudioScratch scratch;
    ASSERT_TRUE(scratch.makeSound("tone.wav", "synth 1 sine 440"));
    std::string conf = scratch.path("null.conf");
    std::ofstream(conf) << "[general]\ndrivers = null\nexcludefx = eaxreverb,reverb\n";
    ChildRun run = runAudioChild(scratch, conf, [] {
        auto* object = new GameObject(nullptr);
        auto* sound = new SoundComponent("tone.wav");
        object->addComponent(sound);
        object->addComponent(new SoundComponent("tone.wav"));
        registerAndStart();
        sound->play();
        stepFor(0.02);
        std::cout << "playing: " << sound->isPlaying() << std::endl;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.hasLine("playing: 1")) << run.out;
    EXPECT_FALSE(run.hasLine("Generated a new sound effect buffer: 1")) << run.out;
    EXPECT_EQ(run.err.find("Assertion failed: alGetError() == AL_NO_ERROR && \"Failed to set effect slot\""),
              run.err.rfind("Assertion failed")) << "reported once\n" << run.err;
    EXPECT_NE(run.err.find("Failed to set effect slot"), std::string::npos) << run.err;
}
