// The interface sound player: one-shots on its own source, under the player's sound switch.

#include "audio/SoundManager.h"
#include "core/audio/Audio.h"
#include "core/audio/AudioSource.h"
#include "core/audio/SynthClips.h"
#include "game/GameScene.h"

namespace cs::test {
namespace {

constexpr const char* kSoundScene = R"({ "scene": "Test", "objects": [
  { "name": "SoundManager", "components": [
      { "type": "AudioSource", "ignorePause": true },
      { "type": "SoundManager", "clickSound": "ButtonClick", "coinSound": "Coin" } ] } ] })";

class SoundManagerTest : public GameScene {
protected:
    SoundManagerTest() {
        useCountingAudio();
    }
    ~SoundManagerTest() override { restoreFixtureAudio(); }

    SoundManager& manager() {
        EXPECT_NE(SoundManager::ins, nullptr);
        return *SoundManager::ins;
    }
    int playing() { return manager().getAudioSource()->oneShotsPlaying(); }
};

TEST_F(SoundManagerTest, SoundSwitchDecidesWhetherOneShotsPlay) {
    struct Case {
        const char* name;
        bool stored;
        int value;
        int expectedPlaying;
    };
    const Case cases[] = {{"absent", false, 0, 1}, {"on", true, 1, 1}, {"off", true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) Prefs::setInt("Sound", c.value);
        else Prefs::deleteKey("Sound");
        keepStored();
        load(kSoundScene);
        manager().playSound(manager().clickSound);
        EXPECT_EQ(playing(), c.expectedPlaying);
    }
}

TEST_F(SoundManagerTest, OneShotsOverlapInsteadOfCuttingEachOtherOff) {
    load(kSoundScene);
    manager().playSound(manager().clickSound);
    manager().playSound(manager().coinSound);
    EXPECT_EQ(playing(), 2);
    manager().playSound(nullptr);  // an unassigned clip is simply not heard
    EXPECT_EQ(playing(), 2);
}

TEST_F(SoundManagerTest, ACountUpsTicksAreSpacedSoTheCoinsDoNotPileUp) {
    load(kSoundScene);
    // A balance counting up for 1.2 s, a step every 0.05 s, each asking for the 0.6 s coin.
    for (int i = 0; i < 24; ++i) {
        manager().playTick(manager().coinSound);
        step(0.05f);
    }
    // One step in three sounds (the counting device keeps every voice it was given): with the
    // coin's tail that is at most four ringing at once, not twelve.
    const int started = playing();
    EXPECT_GE(started, 7);
    EXPECT_LE(started, 9);
    manager().updateSoundSettings(0);
    step(1.0f);
    manager().playTick(manager().coinSound);
    EXPECT_EQ(playing(), started) << "ticks follow the sound switch";
}

TEST_F(SoundManagerTest, SwitchingOffSilencesAtOnceAndTheSlotEmptiesWithTheScene) {
    load(kSoundScene);
    SoundManager* first = SoundManager::ins;
    first->updateSoundSettings(0);
    first->playSound(first->clickSound);
    EXPECT_EQ(playing(), 0);
    first->updateSoundSettings(1);
    first->playSound(first->clickSound);
    EXPECT_EQ(playing(), 1);

    scene().destroy(*scene().find("SoundManager"));
    scene().flushDestroyed();
    EXPECT_EQ(SoundManager::ins, nullptr);
}

TEST_F(SoundManagerTest, MissingAudioSourceIsReportedAndADefaultOneIsUsed) {
    LogCapture log;
    load(R"({ "scene": "Test", "objects": [
      { "name": "Sounds", "components": [ { "type": "SoundManager", "clickSound": "ButtonClick" } ] } ] })");
    EXPECT_TRUE(log.contains("/Sounds [SoundManager]: the object has no AudioSource"));
    ASSERT_NE(manager().getAudioSource(), nullptr);
    manager().playSound(manager().clickSound);
    EXPECT_EQ(playing(), 1);
}

}  // namespace
}  // namespace cs::test
