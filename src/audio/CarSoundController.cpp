#include "audio/CarSoundController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "audio/PlayerCarPosition.h"
#include "audio/SoundPrefKey.h"
#include "audio/SoundSwitch.h"
#include "core/audio/AudioSource.h"
#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "vehicle/Accelerate.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"

namespace cs {

namespace {

// Loudness the player's own car plays each effect at (getSoundVolume fades it for an opponent).
constexpr float kIdleVolume = 0.5f;
constexpr float kSkidVolume = 0.15f;
constexpr float kShortRevVolume = 0.7f;
constexpr float kLongDownShiftVolume = 0.4f;
// The engine layer: full loudness from 10 mph at the 0.02 s step, 70 % of the slot.
constexpr float kEngineLayerShare = 0.7f;
constexpr float kStandingPitch = 0.8f, kPitchRange = 2.2f, kFullPitchMph = 50.0f;
// Below this speed (mph) no squeal, exhaust blast or long down-shift.
constexpr float kSkidMinMph = 15.0f, kFastMph = 30.0f;

}  // namespace

void CarSoundController::describe(Fields<CarSoundController>& f) {
    f.add("engineStartSound", &CarSoundController::engineStartSound);
    f.add("engineIdleSound", &CarSoundController::engineIdleSound);
    f.add("EngineSound", &CarSoundController::EngineSound);
    f.add("turboSound", &CarSoundController::turboSound);
    f.add("brakeSound", &CarSoundController::brakeSound);
    f.add("handBrakeSound", &CarSoundController::handBrakeSound);
    f.add("skidRevSound", &CarSoundController::skidRevSound);
    f.add("downShiftSound", &CarSoundController::downShiftSound);
    f.add("downShiftSoundLong", &CarSoundController::downShiftSoundLong);
    f.add("downShiftSoundShort", &CarSoundController::downShiftSoundShort);
    f.add("revSoundShort", &CarSoundController::revSoundShort);
    f.add("skidSounds", &CarSoundController::skidSounds);
    f.add("exhaustSounds", &CarSoundController::exhaustSounds);
}

void CarSoundController::OnStart() {
    engineRevSoundTime = skidRevSoundTime = downShiftLongSoundTime = revShortSoundTime = 0;
    playerDistanceCheckTime = nextRevTime = playerDistance = 0;
    driftController = getComponent<DriftController>();
    collectSources();
    soundsEnabled = Prefs::getInt(prefkeys::kSound, 1);
    engineSoundPlaying = soundsEnabled == 1;
    started_ = true;
    subscribe();
    // A car without a role (a preview or showroom model) stands silent.
    if (!isSoundOn() || !driftController || !driftController->isInitialized()) return;
    if (AudioSource* s = slot(kOneShots); s && engineStartSound) s->playOneShot(engineStartSound, getSoundVolume(1));
    if (AudioSource* s = slot(kIdle)) s->clip = engineIdleSound;
    invoke(&CarSoundController::playEngineIdle, 0.25f);
}

void CarSoundController::OnEnable() {
    // Enabled again after a pause in its life: listen to the switch again, and take it as it is
    // now, since it may have been flipped while this car was not listening.
    if (!started_) return;
    subscribe();
    OnSoundChanged();
}

void CarSoundController::OnDisable() { unsubscribe(); }

void CarSoundController::subscribe() {
    if (subscribed_) return;
    SoundSwitch::onSoundChanged.subscribe(this, &CarSoundController::OnSoundChanged);
    subscribed_ = true;
}

void CarSoundController::unsubscribe() {
    if (!subscribed_) return;
    SoundSwitch::onSoundChanged.unsubscribeAll(*this);
    subscribed_ = false;
}

void CarSoundController::collectSources() {
    audioSources.clear();
    for (AudioSource* s : object().getComponents<AudioSource>()) audioSources.emplace_back(s);
    if (static_cast<int>(audioSources.size()) >= kSlotCount) return;
    // A template without its six sources would be a mute car: say so once, naming it, and give it
    // plain ones so that it still sounds.
    Log::warning("Audio", object().path() + " [CarSoundController]: the car has " + std::to_string(audioSources.size()) +
                              " audio sources, it needs " + std::to_string(kSlotCount) + "; adding default ones");
    while (static_cast<int>(audioSources.size()) < kSlotCount) audioSources.emplace_back(&object().addComponent<AudioSource>());
}

AudioSource* CarSoundController::slot(int index) const {
    return index >= 0 && index < static_cast<int>(audioSources.size()) ? audioSources[static_cast<size_t>(index)].get() : nullptr;
}

bool CarSoundController::silent(int index) const {
    const AudioSource* s = slot(index);
    return !s || !s->isPlaying();
}

const AudioClipPtr& CarSoundController::pick(const std::vector<AudioClipPtr>& clips) const {
    static const AudioClipPtr none;
    if (clips.empty()) return none;
    return clips[static_cast<size_t>(Random::range(0, static_cast<int>(clips.size())))];
}

int CarSoundController::currentSwitch() {
    if (SoundSwitch::current) return SoundSwitch::current->soundSetting();
    return Prefs::getInt(prefkeys::kSound, 1);
}

float CarSoundController::getSoundVolume(float defaultVolume) const {
    if (!driftController || !driftController->isAICar()) return defaultVolume;
    return defaultVolume * 0.2f * std::max(0.0f, (kSilentDistance - playerDistance) * 0.005f);
}

float CarSoundController::enginePitchFor(float mph) {
    return kStandingPitch + kPitchRange * std::clamp(mph / kFullPitchMph, 0.0f, 1.0f);
}

void CarSoundController::OnSoundChanged() {
    soundsEnabled = currentSwitch();
    engineSoundPlaying = soundsEnabled == 1;
}

// --- every physics step ---------------------------------------------------------------------------

void CarSoundController::OnPhysicsStep() {
    if (!started_ || !driftController || !driftController->isInitialized()) return;
    if (!isSoundOn()) {
        // The switch went off: everything of the car stops as soon as a layer is found sounding.
        if (!silent(kIdle) || !silent(kEngine)) stopEverything();
        return;
    }
    if (driftController->isAICar()) refreshPlayerDistance();
    stepEngineLayer(driftController->getCurrentSpeed(), Time::deltaTime());
}

void CarSoundController::OnFrame() {
    // No physics step runs while the game is paused, so nothing would move the engine's pitch or
    // stop a squeal: the car holds its breath until the game goes on.
    const bool paused = Time::timeScale() == 0.0f;
    if (paused == pausedMute_) return;
    pausedMute_ = paused;
    for (const Ref<AudioSource>& s : audioSources)
        if (s) s->mute = paused;
}

void CarSoundController::refreshPlayerDistance() {
    const float now = Time::time();
    if (now <= playerDistanceCheckTime) return;
    playerDistanceCheckTime = now + 1;
    const std::optional<Vec3> player =
        PlayerCarPosition::current ? PlayerCarPosition::current->playerCarPosition() : std::nullopt;
    if (player) playerDistance = (*player - transform().position()).magnitude();
}

void CarSoundController::stopEverything() {
    for (const Ref<AudioSource>& s : audioSources)
        if (s) s->stop();
}

void CarSoundController::stepEngineLayer(float speed, float dt) {
    AudioSource* engine = slot(kEngine);
    if (!engine) return;
    // Stopping and starting mid-wave does not click: the mixer fades a voice in and out over a
    // few milliseconds (the car audio's tests render a drop-out to check).
    if (!engineSoundPlaying) {
        engine->stop();
        return;
    }
    if (!engine->isPlaying()) {
        engine->clip = engineIdleSound;
        engine->volume = getSoundVolume(1);
        engine->loop = true;
        engine->play();
    }
    engine->volume = kEngineLayerShare * std::clamp(speed * dt * 5, 0.0f, 1.0f) * getSoundVolume(1);
    engine->pitch += (enginePitchFor(speed) - engine->pitch) * std::clamp(50 * dt, 0.0f, 1.0f);
    stepRevSounds(speed);
}

void CarSoundController::stepRevSounds(float speed) {
    const float now = Time::time();
    DriftController& car = *driftController;
    bool standing = false;
    if (nextRevTime < now) {
        const Accelerate* accelerator = car.mobilAccInp.get();
        const Decelerate* brake = car.mobilDccInp.get();
        const HandBrake* handBrake = car.mobilHandBrake.get();
        if (accelerator && accelerator->held() && ((brake && brake->held()) || (handBrake && handBrake->hb))) {
            nextRevTime = now + 0.7f;
            standing = !car.isAICar();
        }
    }
    const bool slowLaunch = !standing && revShortSoundTime < now && speed > 10 && speed < 12 &&
                            std::fabs(car.getInputTurn()) > 0.95f && car.getGasInput() > 0.95f;
    if (standing || slowLaunch) {
        revShortSoundTime = now + 100;
        // A slow full-lock launch revs four times in nine; a standing rev always does.
        if (standing || Random::range(1, 10) <= 4) {
            playShortRev();
            if (Random::range(1, 10) <= 4) car.backFire();
        }
    }
    if (car.getGasInput() < 1) revShortSoundTime = now + 0.1f;
}

void CarSoundController::playShortRev() {
    AudioSource* s = slot(kEffects);
    if (!s || !revSoundShort) return;
    s->stop();
    s->volume = getSoundVolume(kShortRevVolume);
    s->pitch = Random::range(1.0f, 1.3f);
    s->playOneShot(revSoundShort);
}

// --- start-up and the engine layer -----------------------------------------------------------------

void CarSoundController::playEngineIdle() {
    if (!isSoundOn()) return;
    AudioSource* s = slot(kIdle);
    if (!s || !s->clip) return;
    s->volume = getSoundVolume(kIdleVolume);
    s->loop = true;
    s->play();
}

void CarSoundController::playEngineSound() {
    if (isSoundOn()) engineSoundPlaying = true;
}

// --- gear changes ----------------------------------------------------------------------------------

void CarSoundController::playTurboSound() {
    ++plays.turbo;
    turbo();
}

void CarSoundController::playGearShiftDelay() {
    ++plays.gearShiftDelay;
    gearShiftDelay();
}

void CarSoundController::playExhaustBlastSound() {
    ++plays.exhaustBlast;
    exhaustBlast();
}

void CarSoundController::turbo() {
    if (!isSoundOn()) return;
    AudioSource* s = slot(kOneShots);
    const AudioClipPtr& pop = pick(exhaustSounds);
    if (!s || !pop) return;
    s->volume = getSoundVolume(1);
    s->pitch = Random::range(0.8f, 1.2f);
    s->playOneShot(pop);
}

void CarSoundController::gearShiftDelay() {
    if (!isSoundOn()) return;
    engineSoundPlaying = false;
    invoke(&CarSoundController::playSkidRevSound, 0.5f);
    invoke(&CarSoundController::playEngineSound, 0.7f);
}

void CarSoundController::playDownShiftDelay() {
    if (!isSoundOn()) return;
    engineSoundPlaying = false;
    invoke(&CarSoundController::playEngineSound, 1.5f);
}

void CarSoundController::exhaustBlast() {
    if (!isSoundOn() || !driftController) return;
    const float now = Time::time();
    AudioSource* s = slot(kEffects);
    if (!s || engineRevSoundTime > now || s->isPlaying()) return;
    if (driftController->getCurrentSpeed() <= kFastMph || driftController->BrakeInput() <= 0) return;
    engineRevSoundTime = now + 2;
    s->volume = getSoundVolume(1);
    s->pitch = Random::range(0.7f, 1.0f);
    if (downShiftSound) s->playOneShot(downShiftSound);
}

void CarSoundController::playDownShiftSound() {
    ++plays.downShift;
    // Sound off means nothing of the car is heard, the long down-shift included.
    if (!isSoundOn() || !driftController) return;
    const float now = Time::time();
    AudioSource* effects = slot(kEffects);
    if (driftController->getCurrentSpeed() > kFastMph && downShiftLongSoundTime < now && effects && !effects->isPlaying()) {
        playDownShiftDelay();
        if (AudioSource* engine = slot(kEngine)) engine->stop();
        downShiftLongSoundTime = now + 10;
        effects->volume = getSoundVolume(kLongDownShiftVolume);
        effects->pitch = Random::range(0.95f, 1.05f);
        if (downShiftSoundLong) effects->playOneShot(downShiftSoundLong);
        return;
    }
    playDownShiftDelay();
    turbo();
    gearShiftDelay();
    exhaustBlast();
}

// --- skids and the hand brake ----------------------------------------------------------------------

void CarSoundController::playSkidSound() {
    ++plays.skid;
    if (!isSoundOn() || !driftController || driftController->getCurrentSpeed() < kSkidMinMph) return;
    // Two chances in 49 per request: the skid marks ask every step a tyre slides.
    if (Random::range(1, 50) < 48) return;
    AudioSource* s = slot(kSkid);
    const AudioClipPtr& squeal = pick(skidSounds);
    if (!s || !squeal) return;
    s->volume = getSoundVolume(kSkidVolume);
    s->pitch = Random::range(1.2f, 2.0f);
    s->playOneShot(squeal);
    playSkidRevSound();
}

void CarSoundController::stopSkidSound() {
    if (AudioSource* s = slot(kSkid)) s->stop();
}

void CarSoundController::playSkidRevSound() {
    if (!isSoundOn()) return;
    const float now = Time::time();
    AudioSource* s = slot(kEffects);
    if (!s || skidRevSoundTime > now || s->isPlaying()) return;
    skidRevSoundTime = now + Random::range(5.0f, 15.0f);
    s->volume = getSoundVolume(1);
    s->pitch = Random::range(0.5f, 0.9f);
    if (skidRevSound) s->playOneShot(skidRevSound);
}

void CarSoundController::playHandBrakeSound() {
    ++plays.handBrake;
    // The squeal obeys the sound switch like every other sound of the car.
    if (!isSoundOn()) return;
    AudioSource* s = slot(kHandBrake);
    if (!s || s->isPlaying() || !handBrakeSound) return;
    s->pitch = Random::range(1.0f, 1.2f);
    s->playOneShot(handBrakeSound);
}

}  // namespace cs
