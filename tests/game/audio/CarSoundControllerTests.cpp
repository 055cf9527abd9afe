// The car's sounds on a shipped car template: the engine layer's pitch and loudness from the speed,
// the layer dropping out at gear changes, the spacing of the effects, the skid odds, an opponent
// faded by its distance, and the sound switch followed for the car's whole life. The silent device
// does not move on by itself here, so whatever started is still sounding when a test looks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>
#include <string>

#include "audio/CarSoundController.h"
#include "core/audio/Audio.h"
#include "core/audio/AudioSource.h"
#include "core/foundation/Random.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/PrefKeys.h"
#include "game/vehicle/DriveScene.h"
#include "level/Game.h"
#include "settings/SettingsManager.h"
#include "vehicle/Accelerate.h"
#include "vehicle/Decelerate.h"
#include "vehicle/HandBrake.h"

namespace cs::test {
namespace {

using Slot = CarSoundController::Slot;

class CarSound : public DriveScene {
protected:
    CarSound() { useCountingAudio(); }
    ~CarSound() override { restoreFixtureAudio(); }

    /// A car with a single gear, so that no gear change interrupts its engine layer.
    DriftController& steady() {
        return spawn("Hatch.json", true, 0, "", [](DriftController& car) { car.NoOfGears = 1; });
    }
    CarSoundController& soundOf(DriftController& car) { return *car.object().getComponent<CarSoundController>(); }
    static AudioSource& slot(CarSoundController& s, Slot i) { return *s.slot(i); }
    static bool sounding(CarSoundController& s, Slot i) { return s.slot(i)->isPlaying(); }
    /// Physics steps at a held speed (mph), nothing pressed.
    void hold(DriftController& car, float mph, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Time::kPhysicsStep + 0.5f); ++i) stepAt(car, mph, 0);
    }
    /// The switch flipped the way the settings window does it: stored, then announced.
    static void flipSound(int value) {
        Prefs::setInt(prefkeys::kSound, value);
        Prefs::save();
        SettingsManager::onSoundChanged.invoke();
    }
};

TEST_F(CarSound, EnginePitchAndLoudnessFollowTheSpeedOnly) {
    struct Row {
        float mph, pitch, volume;
    };
    // Pitch 0.8 + 2.2 × speed/50, loudness 0.7 × speed/10, both capped.
    const Row rows[] = {{0, 0.8f, 0}, {5, 1.02f, 0.35f}, {25, 1.9f, 0.7f}, {50, 3.0f, 0.7f}, {90, 3.0f, 0.7f}};
    DriftController& car = steady();
    CarSoundController& sound = soundOf(car);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mph);
        EXPECT_NEAR(CarSoundController::enginePitchFor(r.mph), r.pitch, 1e-4f);
        stepAt(car, r.mph, 0);  // at the 0.02 s step the pitch reaches its target in one step
        ASSERT_TRUE(sounding(sound, Slot::kEngine));
        EXPECT_NEAR(slot(sound, Slot::kEngine).pitch, r.pitch, 0.02f);
        EXPECT_NEAR(slot(sound, Slot::kEngine).volume, r.volume, 0.01f);
        EXPECT_TRUE(slot(sound, Slot::kEngine).loop);
        EXPECT_EQ(slot(sound, Slot::kEngine).clip, sound.engineIdleSound);
    }
    // The idle layer started a quarter second after the car and keeps its own pitch and level.
    EXPECT_TRUE(sounding(sound, Slot::kIdle));
    EXPECT_FLOAT_EQ(slot(sound, Slot::kIdle).pitch, 1.0f);
    EXPECT_FLOAT_EQ(slot(sound, Slot::kIdle).volume, 0.5f);
}

TEST_F(CarSound, GearChangesSilenceTheEngineLayerForTheirTimeAndItComesBack) {
    struct Case {
        const char* name;
        float mph;
        void (CarSoundController::*shift)();
        float silentFor;  // s
        bool longDownShift;
    };
    const Case cases[] = {
        {"up-shift", 60, &CarSoundController::playGearShiftDelay, 0.7f, false},
        {"fast down-shift into 1", 45, &CarSoundController::playDownShiftSound, 1.5f, true},
        // Too slow for the long sound: the ordinary set, whose gear-shift delay gives the layer back
        // at 0.7 s.
        {"slow down-shift into 1", 20, &CarSoundController::playDownShiftSound, 0.7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriftController& car = spawn();
        CarSoundController& sound = soundOf(car);
        hold(car, c.mph, 1.5f);  // through the gears, and settled
        ASSERT_TRUE(sounding(sound, Slot::kEngine));
        slot(sound, Slot::kEffects).stop();  // the up-shifts' skid rev, which here never ends by itself
        (sound.*c.shift)();
        if (c.longDownShift) {
            EXPECT_FALSE(sounding(sound, Slot::kEngine)) << "the long down-shift cuts it at once";
        }
        EXPECT_EQ(sounding(sound, Slot::kEffects), c.longDownShift);
        hold(car, c.mph, 0.1f);
        EXPECT_FALSE(sounding(sound, Slot::kEngine));
        hold(car, c.mph, c.silentFor - 0.2f);
        EXPECT_FALSE(sounding(sound, Slot::kEngine)) << "still silent just before it is due back";
        hold(car, c.mph, 0.2f);
        EXPECT_TRUE(sounding(sound, Slot::kEngine)) << "back after " << c.silentFor << " s";
    }
}

TEST_F(CarSound, EngineEffectsKeepTheirSpacingAndNeverPlayOverEachOther) {
    DriftController& car = spawn();
    CarSoundController& sound = soundOf(car);
    AudioSource& effects = slot(sound, Slot::kEffects);
    hold(car, 60, 1.5f);  // through the gears to 60 mph, and settled there
    auto brakeFor = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Time::kPhysicsStep + 0.5f); ++i) stepAt(car, 60, -1);
    };
    brakeFor(0.02f);
    ASSERT_GT(car.BrakeInput(), 0);
    effects.stop();

    // The long down-shift; nothing else of the slot plays over it.
    sound.playDownShiftSound();
    ASSERT_TRUE(effects.isPlaying());
    sound.playExhaustBlastSound();
    sound.playSkidRevSound();
    EXPECT_EQ(effects.oneShotsPlaying(), 1) << "nothing over the long down-shift";

    // A free slot: the blast plays, and then not again for 2 s even once the slot is free.
    effects.stop();
    sound.playExhaustBlastSound();
    EXPECT_EQ(effects.oneShotsPlaying(), 1);
    effects.stop();
    brakeFor(1.9f);
    sound.playExhaustBlastSound();
    EXPECT_FALSE(effects.isPlaying()) << "1.9 s after the last blast";
    brakeFor(0.12f);
    sound.playExhaustBlastSound();
    EXPECT_TRUE(effects.isPlaying()) << "2 s after";
    effects.stop();
    hold(car, 60, 0.02f);
    sound.playExhaustBlastSound();
    sound.playDownShiftSound();  // within 10 s of the long one: the ordinary set, whose blast wants the brake
    EXPECT_FALSE(effects.isPlaying()) << "no blast without the brake, no second long down-shift within 10 s";
}

TEST_F(CarSound, TheSkidRevComesAtMostOnceInFiveToFifteenSeconds) {
    DriftController& car = spawn();
    CarSoundController& sound = soundOf(car);
    AudioSource& effects = slot(sound, Slot::kEffects);
    Random::seed(7);
    sound.playSkidRevSound();
    ASSERT_EQ(effects.oneShotsPlaying(), 1);
    EXPECT_EQ(effects.clip, nullptr) << "effects play as one-shots, never as the slot's clip";
    const float pitch = effects.pitch;
    EXPECT_TRUE(pitch >= 0.5f && pitch <= 0.9f) << pitch;
    // Asked for every step for 16 s (a slow roll: no gear change interferes), the slot freed each time.
    float heardAt = 0;
    int heard = 0;
    for (int i = 1; i <= 16 * 50; ++i) {
        effects.stop();
        stepAt(car, 5, 0);
        sound.playSkidRevSound();
        if (effects.isPlaying()) {
            ++heard;
            heardAt = static_cast<float>(i) * Time::kPhysicsStep;
        }
    }
    EXPECT_EQ(heard, 1);
    EXPECT_GE(heardAt, 5.0f - 0.03f);
    EXPECT_LE(heardAt, 15.0f + 0.03f);
}

TEST_F(CarSound, SkidsSquealTwiceInFortyNineRequestsAboveFifteenMph) {
    struct Case {
        float mph;
        int minHeard, maxHeard;
    };
    // 1470 requests: 60 expected at 2/49; the bounds are four standard deviations either side.
    const Case cases[] = {{10, 0, 0}, {15, 30, 90}, {60, 30, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mph);
        DriftController& car = spawn();
        CarSoundController& sound = soundOf(car);
        setSpeed(car, c.mph / DriftController::kMph);
        Random::seed(1234);
        for (int i = 0; i < 1470; ++i) sound.playSkidSound();
        const int heard = slot(sound, Slot::kSkid).oneShotsPlaying();
        EXPECT_GE(heard, c.minHeard);
        EXPECT_LE(heard, c.maxHeard);
        const float pitch = slot(sound, Slot::kSkid).pitch;
        if (heard > 0) {
            EXPECT_TRUE(pitch >= 1.2f && pitch <= 2.0f) << pitch;
            EXPECT_FLOAT_EQ(slot(sound, Slot::kSkid).volume, 0.15f);
        }
        sound.stopSkidSound();
        EXPECT_FALSE(sounding(sound, Slot::kSkid));
    }
    // The same seed, the same squeals.
    int runs[2] = {};
    for (int& heard : runs) {
        DriftController& car = spawn();
        CarSoundController& sound = soundOf(car);
        setSpeed(car, 30 / DriftController::kMph);
        Random::seed(99);
        for (int i = 0; i < 490; ++i) sound.playSkidSound();
        heard = slot(sound, Slot::kSkid).oneShotsPlaying();
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(CarSound, WithSoundOffNothingOfTheCarIsHeardAndItComesBackWhenTurnedOn) {
    DriftController& car = steady();
    CarSoundController& sound = soundOf(car);
    hold(car, 40, 0.5f);
    ASSERT_TRUE(sounding(sound, Slot::kIdle));
    ASSERT_TRUE(sounding(sound, Slot::kEngine));

    flipSound(0);
    hold(car, 40, 0.02f);
    for (int i = 0; i < CarSoundController::kSlotCount; ++i) EXPECT_FALSE(sounding(sound, static_cast<Slot>(i))) << i;
    // Every request is silent now, the long down-shift and the hand brake included.
    setSpeed(car, 45 / DriftController::kMph);
    sound.playDownShiftSound();
    sound.playHandBrakeSound();
    sound.playTurboSound();
    sound.playExhaustBlastSound();
    sound.playSkidRevSound();
    for (int i = 0; i < 200; ++i) sound.playSkidSound();
    hold(car, 40, 1.0f);
    for (int i = 0; i < CarSoundController::kSlotCount; ++i) EXPECT_FALSE(sounding(sound, static_cast<Slot>(i))) << i;

    // On again: the engine layer restarts at the next step; the idle layer only starts with the car.
    flipSound(1);
    hold(car, 40, 0.02f);
    EXPECT_TRUE(sounding(sound, Slot::kEngine));
    EXPECT_FALSE(sounding(sound, Slot::kIdle));
    sound.playHandBrakeSound();
    EXPECT_TRUE(sounding(sound, Slot::kHandBrake));
}

// Where nobody hears the car (the silent device moving on by itself and recording nothing, as in a
// headless run) its layers play and end as always, yet none of its clips is made; once a recording
// starts the very same voices are heard.
TEST_F(CarSound, UnheardTheCarMakesNoClipAndARecordingHearsItAtOnce) {
    Audio::stop();
    AudioOptions unheard;
    unheard.output = AudioOutput::Silent;
    unheard.silentSampleRate = AudioOptions::kUnheardSampleRate;
    ASSERT_TRUE(Audio::start(unheard));
    const long long before = AudioClip::recipesRun();
    DriftController& car = steady();
    CarSoundController& sound = soundOf(car);
    hold(car, 40, 0.5f);
    ASSERT_TRUE(sounding(sound, Slot::kIdle));
    ASSERT_TRUE(sounding(sound, Slot::kEngine));
    sound.playHandBrakeSound();
    ASSERT_TRUE(sounding(sound, Slot::kHandBrake));
    hold(car, 40, 1.5f);
    EXPECT_FALSE(sounding(sound, Slot::kHandBrake)) << "a one-shot still ends on time";
    EXPECT_EQ(AudioClip::recipesRun(), before) << "nobody heard a clip, so none was made";

    const auto path = std::filesystem::temp_directory_path() / ("cs-car-" + std::to_string(std::random_device{}()) + ".wav");
    std::string error;
    ASSERT_TRUE(Audio::startRecording(path.string(), error)) << error;
    EXPECT_TRUE(slot(sound, Slot::kEngine).clip->made());
    hold(car, 40, 0.5f);
    Audio::advanceSilent(0.2f);
    const AudioRecording recording = Audio::stopRecording();
    EXPECT_TRUE(recording.complete) << recording.error;
    EXPECT_GT(recording.peak, 0.05f) << "the engine is heard from the moment the recording starts";
    std::filesystem::remove(path);
}

TEST_F(CarSound, APausedGameHoldsTheCarSilentAndResumingBringsItBack) {
    DriftController& car = steady();
    CarSoundController& sound = soundOf(car);
    hold(car, 40, 0.5f);
    ASSERT_GT(slot(sound, Slot::kEngine).effectiveGain(), 0.0f);
    Time::setTimeScale(0);
    frames(1);
    for (int i = 0; i < CarSoundController::kSlotCount; ++i) EXPECT_EQ(sound.slot(i)->effectiveGain(), 0.0f) << i;
    Time::setTimeScale(1);
    frames(1);
    EXPECT_GT(slot(sound, Slot::kEngine).effectiveGain(), 0.0f);
    EXPECT_GT(slot(sound, Slot::kIdle).effectiveGain(), 0.0f);
}

TEST_F(CarSound, ACarDisabledAndEnabledAgainStillFollowsTheSwitch) {
    DriftController& car = steady();
    CarSoundController& sound = soundOf(car);
    hold(car, 40, 0.1f);
    struct Step {
        const char* name;
        bool disable;
        int flipWhileDisabled;  // −1: leave it
        int flipAfter;          // −1: leave it
        bool expectOn;
    };
    const Step steps[] = {
        {"off after a re-enable", true, -1, 0, false},
        {"on after another", true, -1, 1, true},
        {"off while disabled is taken up on enabling", true, 0, -1, false},
        {"on while disabled", true, 1, -1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        sound.setEnabled(false);
        if (s.flipWhileDisabled >= 0) flipSound(s.flipWhileDisabled);
        sound.setEnabled(true);
        if (s.flipAfter >= 0) flipSound(s.flipAfter);
        hold(car, 40, 0.02f);
        EXPECT_EQ(sound.isSoundOn(), s.expectOn);
        EXPECT_EQ(sounding(sound, Slot::kEngine), s.expectOn);
    }
    EXPECT_EQ(SettingsManager::onSoundChanged.subscriberCount(), 1) << "one subscription, however often enabled";
}

TEST_F(CarSound, EveryLayerAtOnceStaysBelowFullScale) {
    // Flat out with everything on top: the idle and engine layers, a turbo pop, a squeal, the skid
    // rev and the hand brake, all starting in the same step, on the player's own car. Several seeds, as the clips chosen,
    // their pitches and the loop's phase all vary.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Random::seed(seed);
        DriftController& car = steady();
        CarSoundController& sound = soundOf(car);
        hold(car, 60, 0.5f);
        // Long enough for the engine start to be over, as it is by the end of the countdown; a
        // little more for each seed, so the engine loop's phase differs.
        (void)Audio::renderSilent(2 * Audio::sampleRate() + static_cast<int>(seed) * 977);
        sound.playTurboSound();
        while (!sounding(sound, Slot::kSkid)) sound.playSkidSound();
        sound.playSkidRevSound();
        sound.playHandBrakeSound();
        for (int i = 0; i < CarSoundController::kSlotCount; ++i) ASSERT_TRUE(sounding(sound, static_cast<Slot>(i))) << i;
        AudioSource::updateAll();
        const std::vector<float> mix = Audio::renderSilent(Audio::sampleRate());
        float peak = 0;
        for (float v : mix) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.95f);
        EXPECT_GT(peak, 0.3f) << "and still loud enough to hear";
    }
}

TEST_F(CarSound, TheEngineLayerDropsOutAndComesBackWithoutAClick) {
    // The mix rendered step by step across an up-shift's drop-out and return: no sample-to-sample
    // jump beyond what the running engine makes by itself (a loop cut mid-wave with no fade would
    // jump by its level).
    DriftController& car = steady();
    CarSoundController& sound = soundOf(car);
    sound.skidRevSound = nullptr;  // the rev the shift asks for has sharp crackles of its own
    const int perStep = static_cast<int>(static_cast<float>(Audio::sampleRate()) * Time::kPhysicsStep);
    auto largestJump = [&](float seconds) {
        float largest = 0, last = 0;
        for (int i = 0; i < static_cast<int>(seconds / Time::kPhysicsStep + 0.5f); ++i) {
            stepAt(car, 40, 0);
            const std::vector<float> mix = Audio::renderSilent(perStep);
            for (size_t k = 0; k < mix.size(); k += 2) {  // the left channel
                largest = std::max(largest, std::fabs(mix[k] - last));
                last = mix[k];
            }
        }
        return largest;
    };
    (void)Audio::renderSilent(2 * Audio::sampleRate());  // past the engine start
    (void)largestJump(0.2f);
    const float running = largestJump(0.6f);
    ASSERT_GT(running, 0.0f);
    sound.playGearShiftDelay();
    const float across = largestJump(1.0f);
    EXPECT_LT(across, 1.3f * running) << "running " << running;
    EXPECT_TRUE(sounding(sound, Slot::kEngine)) << "and it is back";
}

// Two cars placed by the level set-up, `apart` metres from each other, and the pedals and hand
// brake of the touch controls.
std::string raceScene(float apart) {
    return R"({"scene": "Test", "objects": [
      {"name": "Accelerate", "components": [{"type": "Accelerate"}]},
      {"name": "Decelerate", "components": [{"type": "Decelerate"}]},
      {"name": "HandBrake", "components": [{"type": "HandBrake"}]},
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4000, 1, 4000]}]},
      {"name": "Game", "components": [{"type": "Game", "Cars": ["@/Templates/Car"], "levelTemplates": ["@/Templates/Level"]}]},
      {"name": "Templates", "active": false, "children": [
        {"name": "Level", "components": [{"type": "Level", "levelName": "Sound"}], "children": [
          {"name": "SpawnA", "position": [0, 0.05, 0], "components": [{"type": "SpawnPoint"}]},
          {"name": "SpawnB", "position": [)" + std::to_string(apart) + R"(, 0.05, 0], "components": [{"type": "SpawnPoint"}]}]},
        {"template": "templates/cars/Hatch.json", "name": "Car"}]}]})";
}

TEST_F(CarSound, AnOpponentFadesWithItsDistanceToThePlayerAndIsSilentFrom200Metres) {
    struct Case {
        float apart, share;  // of the player's loudness
    };
    const Case cases[] = {{10, 0.19f}, {100, 0.1f}, {150, 0.05f}, {200, 0}, {320, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        load(raceScene(c.apart));
        step(1.2f);
        ASSERT_NE(Game::ins, nullptr);
        ASSERT_NE(Game::ins->getAICar(), nullptr);
        CarSoundController& player = soundOf(*Game::ins->getPlayerCar());
        CarSoundController& opponent = soundOf(*Game::ins->getAICar());
        EXPECT_NEAR(opponent.getPlayerDistance(), c.apart, 0.5f);
        EXPECT_FLOAT_EQ(player.getSoundVolume(1), 1.0f);
        EXPECT_NEAR(opponent.getSoundVolume(1), c.share, 0.003f);
        EXPECT_NEAR(slot(opponent, Slot::kIdle).volume, 0.5f * c.share, 0.002f);
        EXPECT_NEAR(slot(player, Slot::kIdle).volume, 0.5f, 1e-6f);
        if (c.share == 0) {
            EXPECT_EQ(slot(opponent, Slot::kIdle).effectiveGain(), 0.0f);
        }
    }
}

TEST_F(CarSound, AStandingRevWithTheAcceleratorAndABrakeIsThePlayersOnly) {
    struct Case {
        const char* name;
        bool accelerate, handBrake, brake;
        bool playerRevs;
    };
    const Case cases[] = {{"accelerator and hand brake", true, true, false, true},
                          {"accelerator and brake pedal", true, false, true, true},
                          {"accelerator alone", true, false, false, false},
                          {"hand brake alone", false, true, false, false},
                          {"brake pedal alone", false, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(raceScene(6));
        step(0.5f);
        CarSoundController& player = soundOf(*Game::ins->getPlayerCar());
        CarSoundController& opponent = soundOf(*Game::ins->getAICar());
        slot(player, Slot::kEffects).stop();
        slot(opponent, Slot::kEffects).stop();
        // Pedals pressed as a player's keys press them: the car clears the accelerator's press
        // while both pedals are down, and the keys still hold them.
        Accelerate& accelerator = *scene().find("Accelerate")->getComponent<Accelerate>();
        Decelerate& brake = *scene().find("Decelerate")->getComponent<Decelerate>();
        if (c.accelerate) accelerator.hold(holder::kLetterKeys);
        if (c.brake) brake.hold(holder::kLetterKeys);
        scene().find("HandBrake")->getComponent<HandBrake>()->hb = c.handBrake;
        frames(3);
        AudioSource& effects = slot(player, Slot::kEffects);
        EXPECT_EQ(effects.oneShotsPlaying(), c.playerRevs ? 1 : 0);
        if (c.playerRevs) {
            EXPECT_FLOAT_EQ(effects.volume, 0.7f);
            EXPECT_TRUE(effects.pitch >= 1.0f && effects.pitch <= 1.3f) << effects.pitch;
        }
        EXPECT_FALSE(sounding(opponent, Slot::kEffects)) << "an opponent never revs standing";
        accelerator.letGo(holder::kLetterKeys);
        brake.letGo(holder::kLetterKeys);
        scene().find("HandBrake")->getComponent<HandBrake>()->hb = false;
    }
}

}  // namespace
}  // namespace cs::test
