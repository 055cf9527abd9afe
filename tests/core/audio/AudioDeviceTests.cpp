// The device: the fallback when there is no sound device, the silent device's clock, restarts, and
// sources in scene files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/audio/AudioMeasure.h"
#include "core/audio/AudioRegistration.h"
#include "core/audio/AudioSource.h"
#include "core/audio/SynthClips.h"
#include "core/audio/WavFile.h"
#include "core/foundation/Log.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"

namespace cs::test {
namespace {

// The audio device and the time scale are shared by the whole process. Stopping first lets each
// test start the device with its own options, and the clean-up keeps a paused clock from reaching
// the next test.
class AudioDeviceTest : public ::testing::Test {
protected:
    AudioDeviceTest() { Audio::stop(); }
    ~AudioDeviceTest() override {
        Audio::stop();
        Time::setTimeScale(1.0f);
    }
};

// Asking for a device that cannot exist must still give a running, silent device, with one warning
// to say so.
TEST_F(AudioDeviceTest, NoSoundDeviceFallsBackToSilenceWithOneLogLine) {
    // Set up before the device starts, so that the warning written during the start is caught.
    LogCapture log;
    AudioOptions o;
    o.deviceName = "countersteer test: no such device";
    o.advanceSilentDevice = false;
    ASSERT_TRUE(Audio::start(o));
    EXPECT_TRUE(Audio::running());
    EXPECT_TRUE(Audio::silent());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].subsystem, "Audio");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].message.find("silent device"), std::string::npos);

    // Everything works as usual, only nobody hears it.
    Scene scene("Fallback");
    scene.finishLoad();
    AudioSource& src = scene.createObject("Speaker").addComponent<AudioSource>();
    src.clip = sineClip(441.0, 0.2);
    src.play();
    EXPECT_TRUE(src.isPlaying());
    // Half-amplitude sine has an RMS of about 0.35 before any scaling. The low bound asks only
    // whether sound is mixed at all, not how loud it is.
    EXPECT_GT(rms(Audio::renderSilent(4800)), 0.05);
    EXPECT_TRUE(Audio::start(o));  // already running: nothing more to say
    EXPECT_EQ(log.lines().size(), 1u);
}

// Here the silent device is left to advance with the engine's frames, unlike in the other tests,
// where only an explicit render moves it.
TEST_F(AudioDeviceTest, SilentDeviceKeepsRealTimeEvenWhilePaused) {
    AudioOptions o;
    o.output = AudioOutput::Silent;
    ASSERT_TRUE(Audio::start(o));
    std::random_device rd;
    const auto content = std::filesystem::temp_directory_path() / ("cs-audio-" + std::to_string(rd()));
    std::filesystem::create_directories(content);
    {
        // The inner block destroys the engine before the content folder it was given is deleted.
        Engine engine(content);
        ASSERT_TRUE(engine.scenes().loadSceneFromText(R"({ "scene": "T", "objects": [ { "name": "Speaker" } ] })", "T"));
        AudioSource& src = engine.activeScene()->find("Speaker")->addComponent<AudioSource>();
        // sineClip rounds to whole cycles: 441 * 0.25 = 110.25 becomes 110 cycles, about 0.249 s.
        // That lies between the 12 frames (0.2 s) and 18 frames (0.3 s) checked below.
        src.clip = sineClip(441.0, 0.25);
        src.ignorePause = true;
        Time::setTimeScale(0.0f);  // the game is paused: interface sounds still play out in real time
        src.play();
        for (int i = 0; i < 12; ++i) engine.frame(1.0f / 60.0f);  // 0.2 s
        EXPECT_TRUE(src.isPlaying());
        for (int i = 0; i < 6; ++i) engine.frame(1.0f / 60.0f);  // 0.3 s
        EXPECT_FALSE(src.isPlaying());
    }
    std::filesystem::remove_all(content);
}

// A restart drops what was sounding, but the source components stay usable. Nothing resumes by
// itself, not even a looping clip; the source has to be played again.
TEST_F(AudioDeviceTest, SourcesSurviveADeviceRestart) {
    AudioOptions o;
    o.output = AudioOutput::Silent;
    o.advanceSilentDevice = false;
    ASSERT_TRUE(Audio::start(o));
    Scene scene("Restart");
    scene.finishLoad();
    AudioSource& src = scene.createObject("Speaker").addComponent<AudioSource>();
    src.clip = sineClip(441.0, 1.0);
    src.loop = true;
    src.play();
    src.playOneShot(src.clip);
    Audio::stop();
    EXPECT_FALSE(src.isPlaying());
    src.stop();  // harmless without a device
    ASSERT_TRUE(Audio::start(o));
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_TRUE(src.isPlaying());
    // One voice for the new play. The loop and the one-shot from before the restart must not still
    // be counted.
    EXPECT_EQ(Audio::voicesInUse(), 1);
}

// A clip from a recipe knows its length at once and is made only when it is played where somebody
// hears it. A silent device that advances by itself and records nothing keeps the clip's clock
// (its playing flag ends on time) without making it; a recording started while it plays gets the
// real sound, the voice carrying on from where it was; where sound is heard the first play makes it.
TEST_F(AudioDeviceTest, ARecipeRunsOnlyOnceItsClipIsHeard) {
    int runs = 0;
    auto quarterSecondTone = [&runs] {
        return AudioClip::fromRecipe("Tone", 1, 44100, 11025, [&runs] {
            ++runs;
            std::vector<float> s(11025);
            for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * static_cast<float>(std::sin(6.283185307179586 * 441.0 * i / 44100.0));
            return s;
        });
    };
    AudioOptions unheard;
    unheard.output = AudioOutput::Silent;
    unheard.silentSampleRate = AudioOptions::kUnheardSampleRate;
    ASSERT_TRUE(Audio::start(unheard));
    Scene scene("Recipe");
    scene.finishLoad();
    AudioSource& src = scene.createObject("Speaker").addComponent<AudioSource>();
    src.clip = quarterSecondTone();
    EXPECT_FLOAT_EQ(src.clip->length(), 0.25f);
    src.play();
    Audio::advanceSilent(0.2f);
    EXPECT_TRUE(src.isPlaying());
    Audio::advanceSilent(0.1f);
    EXPECT_FALSE(src.isPlaying()) << "the clip ends on time";
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(src.clip->made());

    src.loop = true;
    src.play();
    Audio::advanceSilent(0.1f);
    const float before = src.time();
    const auto path = std::filesystem::temp_directory_path() / ("cs-recipe-" + std::to_string(std::random_device{}()) + ".wav");
    std::string error;
    ASSERT_TRUE(Audio::startRecording(path.string(), error)) << error;
    EXPECT_EQ(runs, 1) << "a recording hears every clip";
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), before, 0.01f) << "the voice carries on from where it was";
    Audio::advanceSilent(0.2f);
    EXPECT_TRUE(Audio::stopRecording().complete);
    const std::shared_ptr<AudioClip> recorded = readWav(path, error);
    ASSERT_TRUE(recorded) << error;
    EXPECT_GT(rms(recorded->samples()), 0.1);
    std::filesystem::remove(path);
    src.stop();
    Audio::stop();

    AudioOptions rendered = unheard;
    rendered.advanceSilentDevice = false;  // a caller renders and measures what plays
    ASSERT_TRUE(Audio::start(rendered));
    src.clip = quarterSecondTone();
    src.play();
    EXPECT_EQ(runs, 2) << "heard: made on its first play";
    src.play();
    EXPECT_EQ(runs, 2);
    EXPECT_GT(rms(Audio::renderSilent(800)), 0.1);
}

// A scene takes its clips from the library as it loads. Where nobody hears the device a
// synthesised clip stays unmade; where sound is heard it is made then, so its first play in a race
// does not stop a frame to make it.
TEST_F(AudioDeviceTest, WhereSoundIsHeardALibraryClipIsMadeAsTheSceneTakesIt) {
    AudioOptions unheard;
    unheard.output = AudioOutput::Silent;
    ASSERT_TRUE(Audio::start(unheard));
    ASSERT_FALSE(Audio::heard());
    EXPECT_FALSE(AudioClipLibrary::find("LevelCompleted")->made());
    Audio::stop();

    AudioOptions rendered = unheard;
    rendered.advanceSilentDevice = false;  // a caller renders what plays: heard
    ASSERT_TRUE(Audio::start(rendered));
    ASSERT_TRUE(Audio::heard());
    EXPECT_TRUE(AudioClipLibrary::find("LevelCompleted")->made());
}

TEST_F(AudioDeviceTest, ARestartHearsFromTheOriginNotFromTheLastScenesListener) {
    AudioOptions o;
    o.output = AudioOutput::Silent;
    o.advanceSilentDevice = false;
    ASSERT_TRUE(Audio::start(o));
    // The last scene's camera stood at x = 5 looking along +x; then the device restarted.
    Audio::setListenerPose({5, 0, 0}, Quat::angleAxis(90, Vec3::up()));
    Audio::stop();
    ASSERT_TRUE(Audio::start(o));
    EXPECT_EQ(Audio::listenerPosition(), Vec3{});
    EXPECT_EQ(Audio::listenerRotation(), Quat{});
    // A scene with no listener: a source two metres to the right is heard on the right (from the
    // old pose it would be straight behind, even on both sides).
    Scene scene("Ears");
    scene.finishLoad();
    AudioSource& src = scene.createObject("Speaker").addComponent<AudioSource>();
    src.transform().setPosition({2, 0, 0});
    src.clip = sineClip(500.0, 1.0);
    src.loop = true;
    src.spatialBlend = 1.0f;
    src.minDistance = 2.0f;
    src.play();
    AudioSource::updateAll();
    const std::vector<float> out = Audio::renderSilent(Audio::sampleRate() / 5);
    const double left = levelAt(channel(out, 0), Audio::sampleRate(), 500.0);
    const double right = levelAt(channel(out, 1), Audio::sampleRate(), 500.0);
    EXPECT_GT(right, left * 3.0);
}

TEST(AudioExit, ADeviceLeftOpenIsClosedAtExit) {
    // No stop: the program ends with the device open. OpenAL names a device still open when it
    // unloads ("alc_cleanup: 1 device not closed"), and CTest fails every test of this program
    // that prints it.
    AudioOptions o;
    o.output = AudioOutput::Silent;
    ASSERT_TRUE(Audio::start(o));
}

// An engine with an empty content folder and a silent device, for loading scenes from text.
class AudioSceneFileTest : public ::testing::Test {
protected:
    // The comma expression creates the folder before its path reaches the engine. This relies on
    // content being declared before engine, since members are built in the order of declaration.
    AudioSceneFileTest() : content(std::filesystem::temp_directory_path() / ("cs-audio-scene-" + std::to_string(std::random_device{}()))),
                           engine((std::filesystem::create_directories(content), content)) {
        Audio::stop();
        AudioOptions o;
        o.output = AudioOutput::Silent;
        o.advanceSilentDevice = false;
        Audio::start(o);
        // The scene loader has to know the AudioSource type before a test's scene text names it.
        registerAudioTypes();
    }
    ~AudioSceneFileTest() override {
        Audio::stop();
        // The error code form does not throw when the folder cannot be removed, which matters in a
        // destructor, where an exception would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(content, ec);
    }
    std::filesystem::path content;
    Engine engine;
};

// Checks that the fields in scene text reach the component: a clip found by its library name, a
// plain number, and rolloffMode 1 read as linear.
TEST_F(AudioSceneFileTest, SourcesNameLibraryClipsAndPlayOnAwake) {
    ASSERT_TRUE(engine.scenes().loadSceneFromText(R"({ "scene": "T", "objects": [
        { "name": "SoundManager", "components": [ { "type": "AudioSource", "clip": "CountdownBeep", "volume": 0.5,
          "playOnAwake": true, "spatialBlend": 1, "minDistance": 3, "maxDistance": 50, "rolloffMode": 1 } ] },
        { "name": "Silent", "components": [ { "type": "AudioSource", "clip": "" } ] } ] })",
                                                  "T"));
    auto* src = engine.activeScene()->find("SoundManager")->getComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->clip, SynthClips::countdownBeep());
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
    EXPECT_EQ(src->rolloffMode, AudioRolloff::Linear);
    // No frame has run since the load, so playOnAwake must have started the sound as part of
    // loading.
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(engine.activeScene()->find("Silent")->getComponent<AudioSource>()->clip, nullptr);
}

// A misspelt clip name must refuse the whole scene rather than leave a silent source, and the
// message gives object, component and field so the author can find it.
TEST_F(AudioSceneFileTest, UnknownClipStopsTheLoadNamingTheField) {
    LogCapture log;
    EXPECT_FALSE(engine.scenes().loadSceneFromText(
        R"({ "scene": "T", "objects": [ { "name": "Car", "components": [ { "type": "AudioSource", "clip": "Vroom" } ] } ] })", "T"));
    EXPECT_TRUE(log.contains("/Car [AudioSource].clip: no audio clip named \"Vroom\"")) << (log.lines().empty() ? "" : log.lines().back().message);
}

}  // namespace
}  // namespace cs::test
