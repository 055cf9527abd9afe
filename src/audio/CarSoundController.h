#pragma once
// The sounds of one car, player's or opponent's, on six audio sources of the car's own object:
//
//   slot 0  one-shots: engine start, turbo/exhaust pops
//   slot 1  idle layer: the engine loop at a constant pitch
//   slot 2  skid squeals
//   slot 3  engine layer: the engine loop, pitch 0.8..3.0 and loudness from the speed
//   slot 4  hand brake
//   slot 5  engine effects: skid rev, exhaust blast, short rev, long down-shift
//
// The pitch follows the car's speed only (0.8 standing, 3.0 from 50 mph); gear changes are heard as
// the engine layer dropping out for a moment and as turbo, exhaust and down-shift effects, which
// the drive train asks for. An opponent is faded by its distance to the player's car: a fifth of
// the player's loudness alongside, nothing from 200 m.
//
// Everything obeys the player's sound switch ("Sound") for as long as the component lives: with
// sound off nothing of the car is heard, the long down-shift and the hand brake included, and a
// component disabled and enabled again still follows the switch. Under the pause window (time
// scale 0) the car is muted, so a frozen engine does not drone on.

#include <vector>

#include "core/audio/AudioClip.h"
#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class AudioSource;
class DriftController;

class CarSoundController : public Component {
public:
    static void describe(Fields<CarSoundController>& f);
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPhysicsStep() override;
    /// While the game is paused (time scale 0) the car's sounds are held silent.
    void OnFrame() override;

    /// Slots (indices into the car's audio sources) and how many a car must carry.
    enum Slot { kOneShots = 0, kIdle = 1, kSkid = 2, kEngine = 3, kHandBrake = 4, kEffects = 5, kSlotCount = 6 };
    /// Beyond this distance from the player's car (m) an opponent is silent.
    static constexpr float kSilentDistance = 200.0f;

    // Requested by the drive train on gear changes.
    void playTurboSound();
    void playGearShiftDelay();
    void playExhaustBlastSound();
    void playDownShiftSound();
    void playDownShiftDelay();
    // Requested by the skid marks while a tyre slides.
    void playSkidSound();
    void stopSkidSound();
    void playSkidRevSound();
    /// The player's hand-brake button, above 1 mph.
    void playHandBrakeSound();
    void playBrakeSound() {}
    void stopBrakeSound() {}
    void playEngineIdle();
    void playEngineSound();
    void stopEngineSound() { engineSoundPlaying = false; }
    /// `defaultVolume` as this car plays it: unchanged for the player's car, an opponent's faded
    /// by its distance to the player (a fifth alongside, 0 from 200 m).
    [[nodiscard]] float getSoundVolume(float defaultVolume) const;
    void updateSoundSettings(int enabled) { soundsEnabled = enabled; }
    /// The settings' sound switch changed.
    void OnSoundChanged();

    /// Engine-layer pitch for a speed (mph): 0.8 standing to 3.0 at 50 mph and above.
    [[nodiscard]] static float enginePitchFor(float mph);

    // Queries for the effects and the tests.
    [[nodiscard]] bool isSoundOn() const { return soundsEnabled != 0; }
    [[nodiscard]] float getPlayerDistance() const { return playerDistance; }
    /// The car's audio source in `slot`, or nullptr when the car has fewer.
    [[nodiscard]] AudioSource* slot(int index) const;

    AudioClipPtr engineStartSound;
    AudioClipPtr engineIdleSound;
    AudioClipPtr EngineSound;          // not played
    AudioClipPtr turboSound;           // not played: the turbo pop plays exhaustSounds
    AudioClipPtr brakeSound;           // not played
    AudioClipPtr handBrakeSound;
    AudioClipPtr skidRevSound;
    AudioClipPtr downShiftSound;
    AudioClipPtr downShiftSoundLong;
    AudioClipPtr downShiftSoundShort;  // not played
    AudioClipPtr revSoundShort;
    std::vector<AudioClipPtr> skidSounds;
    std::vector<AudioClipPtr> exhaustSounds;

    /// How many times other components asked for each operation, heard or not (the drive train's
    /// and the controls' tests read them).
    struct Plays {
        int turbo = 0, gearShiftDelay = 0, exhaustBlast = 0, downShift = 0, handBrake = 0, skid = 0;
    } plays;

private:
    // The gear-change sounds, also the ordinary down-shift set of playDownShiftSound.
    void turbo();
    void gearShiftDelay();
    void exhaustBlast();
    void collectSources();
    void subscribe();
    void unsubscribe();
    /// The switch as the settings hold it now (the store when there is no settings manager).
    [[nodiscard]] static int currentSwitch();
    void refreshPlayerDistance();
    void stepEngineLayer(float speed, float dt);
    void stepRevSounds(float speed);
    void playShortRev();
    void stopEverything();
    [[nodiscard]] const AudioClipPtr& pick(const std::vector<AudioClipPtr>& clips) const;
    [[nodiscard]] bool silent(int index) const;

    // Game times before which each effect may not start again.
    float engineRevSoundTime = 0;
    float skidRevSoundTime = 0;
    float downShiftLongSoundTime = 0;
    float revShortSoundTime = 0;
    bool engineSoundPlaying = false;
    Ref<DriftController> driftController;
    std::vector<Ref<AudioSource>> audioSources;
    int soundsEnabled = 1;
    float playerDistance = 0;  // m to the player's car (opponents), refreshed once a second
    float playerDistanceCheckTime = 0;
    float nextRevTime = 0;
    bool started_ = false;
    bool subscribed_ = false;
    bool pausedMute_ = false;  // the sources are muted because the game is paused
};

}  // namespace cs
