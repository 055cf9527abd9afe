// Audio sources on the silent device: what is rendered is measured, not assumed.

#include <gtest/gtest.h>

#include "core/audio/AudioListener.h"
#include "core/audio/AudioMeasure.h"
#include "core/audio/AudioSource.h"
#include "core/scene/SceneObject.h"

namespace cs::test {
namespace {

class AudioSourceTest : public SilentAudio {
protected:
    // The scene owns the object and its component; the reference is good for as long as the test's
    // scene keeps them.
    AudioSource& makeSource(const char* name = "Speaker") {
        SceneObject& o = scene.createObject(name);
        return o.addComponent<AudioSource>();
    }
    int rate() const { return Audio::sampleRate(); }
};

// Pitch multiplies the frequency: 441 Hz at 1.5 must measure 661.5 Hz. The tolerance is 0.3 %,
// about 1.3 Hz at normal pitch.
TEST_F(AudioSourceTest, PlaysAtThePitchSet) {
    AudioSource& src = makeSource();
    src.clip = sineClip(441.0, 1.0);
    src.loop = true;
    for (float pitch : {1.0f, 1.5f, 0.8f, 3.0f}) {
        SCOPED_TRACE(pitch);
        // Set before play, so it takes effect without an update; only a change to a sound already
        // playing has to wait for one.
        src.pitch = pitch;
        src.play();
        (void)render(0.05);  // let the resampler settle
        const double hz = zeroCrossingHz(channel(render(0.5), 0), rate());
        EXPECT_NEAR(hz, 441.0 * pitch, 441.0 * pitch * 0.003);
    }

    // A pitch change while it plays is heard once the frame's update has run.
    src.pitch = 2.0f;
    update();
    (void)render(0.05);
    EXPECT_NEAR(zeroCrossingHz(channel(render(0.5), 0), rate()), 882.0, 882.0 * 0.003);
}

TEST_F(AudioSourceTest, OneShotsOverlapOnTheSameSource) {
    AudioSource& src = makeSource();
    // Three tones of amplitude 0.3 add up to 0.9 at most, so the mix stays under full scale and no
    // clipping creates extra frequencies.
    src.clip = sineClip(200.0, 1.0, 0.3f);
    src.loop = true;
    src.play();
    src.playOneShot(sineClip(500.0, 0.5, 0.3f));
    src.playOneShot(sineClip(1300.0, 0.5, 0.3f));
    EXPECT_EQ(src.oneShotsPlaying(), 2);

    // In 0.3 s the tones complete 60, 150 and 390 whole cycles, so none of them leaks into the
    // reading of another.
    const std::vector<float> left = channel(render(0.3), 0);
    const double base = levelAt(left, rate(), 200.0);
    EXPECT_GT(base, 0.05);
    // Each one-shot is heard as loud as the looping clip: none cut another off.
    EXPECT_NEAR(levelAt(left, rate(), 500.0), base, base * 0.1);
    EXPECT_NEAR(levelAt(left, rate(), 1300.0), base, base * 0.1);
    // Nothing plays at 800 Hz. A reading here would mean distortion or leakage, and the equal
    // levels above would prove little.
    EXPECT_LT(levelAt(left, rate(), 800.0), base * 0.02);

    (void)render(0.3);  // the one-shots are over; the clip goes on
    // The one-shots last 0.5 s and 0.6 s has been rendered. Ended ones are collected by the
    // update, so the count is read after it.
    update();
    EXPECT_EQ(src.oneShotsPlaying(), 0);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(Audio::voicesInUse(), 1);  // spent one-shots went back to the pool
}

TEST_F(AudioSourceTest, StopSilencesTheClipAndItsOneShots) {
    AudioSource& src = makeSource();
    src.clip = sineClip(300.0, 1.0);
    src.loop = true;
    src.play();
    src.playOneShot(sineClip(700.0, 1.0));
    EXPECT_GT(rms(render(0.1)), 0.05);
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    // Exactly zero, not just quiet: after stop no voice is left to add anything to the mix.
    EXPECT_EQ(rms(render(0.1)), 0.0);
    EXPECT_EQ(Audio::voicesInUse(), 0);
}

// Follows isPlaying through a clip of 0.1 s: still on at 0.05 s, off at 0.15 s, then on for as
// long as the clip loops.
TEST_F(AudioSourceTest, PlayingFlagFollowsTheSound) {
    AudioSource& src = makeSource();
    src.clip = sineClip(400.0, 0.1);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_TRUE(src.isPlaying());
    (void)render(0.05);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.05f, 0.01f);
    (void)render(0.1);
    EXPECT_FALSE(src.isPlaying());  // the clip ran out without any frame update

    src.loop = true;
    src.play();
    (void)render(0.5);
    EXPECT_TRUE(src.isPlaying());

    src.playOneShot(sineClip(900.0, 0.1));
    src.loop = false;
    // Stops the loop and the one-shot started just before it, so the one started next is the only
    // sound left.
    src.stop();
    src.playOneShot(sineClip(900.0, 0.1));
    EXPECT_TRUE(src.isPlaying());  // a one-shot alone keeps the source "playing"
    (void)render(0.15);
    EXPECT_FALSE(src.isPlaying());
}

// Calls to play on an inactive object are dropped, not kept for later: what starts the sound again
// at the end is playOnAwake.
TEST_F(AudioSourceTest, DisabledOrInactiveSourcesStayQuiet) {
    AudioSource& src = makeSource();
    src.clip = sineClip(400.0, 1.0);
    src.loop = true;
    src.play();
    src.object().setActive(false);  // deactivating stops it
    EXPECT_FALSE(src.isPlaying());
    src.play();
    src.playOneShot(src.clip);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(rms(render(0.05)), 0.0);

    src.playOnAwake = true;
    src.object().setActive(true);  // play-on-awake starts it when enabled again
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteScaleTheLevel) {
    AudioSource& src = makeSource();
    src.clip = sineClip(500.0, 1.0);
    src.loop = true;
    src.play();
    (void)render(0.02);
    // The unmuted level at full volume, the yardstick for the readings below. Short stretches are
    // rendered and thrown away before each measurement to keep the change itself out of it.
    const double full = levelAt(channel(render(0.2), 0), rate(), 500.0);
    src.volume = 0.25f;
    // Volume and mute are plain fields; the playing voice takes them over in the update.
    update();
    (void)render(0.02);
    EXPECT_NEAR(levelAt(channel(render(0.2), 0), rate(), 500.0), full * 0.25, full * 0.02);
    src.mute = true;
    update();
    (void)render(0.02);
    EXPECT_LT(levelAt(channel(render(0.2), 0), rate(), 500.0), full * 0.001);
}

TEST_F(AudioSourceTest, SpatialSourcesRollOffAndPanFromTheListener) {
    SceneObject& ears = scene.createObject("Camera");
    ears.addComponent<AudioListener>();
    AudioSource& src = makeSource();
    src.clip = sineClip(500.0, 1.0);
    src.loop = true;
    src.spatialBlend = 1.0f;
    src.minDistance = 2.0f;
    src.maxDistance = 40.0f;
    src.play();

    // Moves the source, lets the update pass the new position on, and returns the left and right
    // levels once the change has settled.
    auto levelsAt = [&](Vec3 position) {
        src.transform().setPosition(position);
        update();
        (void)render(0.03);
        const std::vector<float> out = render(0.2);
        return std::pair{levelAt(channel(out, 0), rate(), 500.0), levelAt(channel(out, 1), rate(), 500.0)};
    };
    // Straight ahead at the minimum distance both ears hear it equally and the gain is 1. Dividing
    // later levels by this one leaves only the effect of distance.
    const auto [aheadL, aheadR] = levelsAt({0, 0, 2});
    EXPECT_NEAR(aheadL, aheadR, aheadL * 0.05);
    struct Case {
        const char* name;
        AudioRolloff mode;
        float distance;
        double expectedGain;
    };
    // Logarithmic gain is minimum over distance: 2 / 8 = 0.25, held at 2 / 40 = 0.05 beyond the
    // maximum. Linear gain falls from the minimum to the maximum: (40 - 21) / (40 - 2) = 0.5.
    const Case cases[] = {
        {"logarithmic, within min distance", AudioRolloff::Logarithmic, 1.0f, 1.0},
        {"logarithmic, 4x min distance", AudioRolloff::Logarithmic, 8.0f, 0.25},
        {"logarithmic, held beyond max", AudioRolloff::Logarithmic, 80.0f, 0.05},
        {"linear, half way", AudioRolloff::Linear, 21.0f, 0.5},
        {"linear, at max", AudioRolloff::Linear, 40.0f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        src.rolloffMode = c.mode;
        const auto [l, r] = levelsAt({0, 0, c.distance});
        EXPECT_NEAR(l / aheadL, c.expectedGain, 0.02);
        // The gain the source reports is checked far more tightly than the rendered level, which
        // carries the error of the measurement.
        EXPECT_NEAR(src.effectiveGain(), c.expectedGain, 1e-4);
    }

    // The table ended on linear, so the mode is put back. At distance 2 the gain is 1 again and
    // only the side makes a difference.
    src.rolloffMode = AudioRolloff::Logarithmic;
    const auto [rightL, rightR] = levelsAt({2, 0, 0});  // to the listener's right (x right, z ahead)
    EXPECT_GT(rightR, rightL * 3.0);
    ears.transform().setEulerAngles({0, 180, 0});  // turn round: now it is on the left
    const auto [behindL, behindR] = levelsAt({2, 0, 0});
    EXPECT_GT(behindL, behindR * 3.0);

    src.spatialBlend = 0.0f;  // 2D: neither distance nor side matters
    // At distance 30 a spatial source would have dropped to 2 / 30, about 0.07; here the level
    // must match the one straight ahead.
    const auto [flatL, flatR] = levelsAt({30, 0, 0});
    EXPECT_NEAR(flatL, flatR, flatL * 0.05);
    EXPECT_NEAR(flatL, aheadL, aheadL * 0.05);
}

// A pause holds the world's sounds but lets through sources with ignorePause, even a one-shot
// started during the pause.
TEST_F(AudioSourceTest, PausingSparesInterfaceSources) {
    AudioSource& world = makeSource("Engine");
    world.clip = sineClip(300.0, 1.0);
    world.loop = true;
    AudioSource& ui = makeSource("SoundManager");
    ui.ignorePause = true;
    world.play();
    Audio::setPaused(true);
    ui.playOneShot(sineClip(1000.0, 0.5));
    std::vector<float> left = channel(render(0.2), 0);
    // The two tones are far apart, so one recording shows both that the engine is held and that
    // the interface is heard.
    EXPECT_LT(levelAt(left, rate(), 300.0), 0.005);
    EXPECT_GT(levelAt(left, rate(), 1000.0), 0.1);
    EXPECT_TRUE(world.isPlaying());  // held, not stopped

    Audio::setPaused(false);
    (void)render(0.02);
    // The loop is heard again without another call to play, since the pause only held it.
    EXPECT_GT(levelAt(channel(render(0.2), 0), rate(), 300.0), 0.1);
}

}  // namespace
}  // namespace cs::test
