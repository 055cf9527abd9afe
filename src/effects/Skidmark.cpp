/*
 * Turns the slip of the car's rear-right wheel into a trail mark, smoke, a squeal and drift money.
 * Each physics step gathers a SkidInput from the car, advance() moves the smoke, mark and
 * multiplier state on by it and returns a SkidOutcome, and apply() hands that to the renderers,
 * the audio, the feedback board and the GameManager. advance() itself touches no scene object, so
 * its result depends only on the input and this component's fields. OnStart must run first,
 * because it finds the car and resets the reward state.
 */
#include "effects/Skidmark.h"

#include <cmath>
#include <string>

#include "audio/CarSoundController.h"
#include "core/foundation/Mathf.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/render/ParticleSystem.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "effects/CarEffectLinks.h"
#include "effects/FeedbackMessages.h"
#include "flow/GameManager.h"
#include "settings/SettingsManager.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"

namespace cs {

namespace {
constexpr int kRearRight = 2, kRearLeft = 3;
constexpr float kSpinSlip = 0.9f;         // forward slip of a spinning wheel
constexpr float kSquealSlip = 0.5f;       // sideways slip that squeals above kSlowMph
constexpr float kSlowMph = 15.0f;         // below it no squeal, and the multiplier decays
constexpr float kRewardSlip = 0.1f;       // sideways slip that starts paying
constexpr float kRewardInterval = 0.1f;   // s between reward ticks
constexpr float kMarkLift = 0.015f;       // m above the road, against z-fighting
}  // namespace

void Skidmark::describe(Fields<Skidmark>& f) {
    f.add("skidSensitivity", &Skidmark::skidSensitivity);
    f.add("maxSmokeRate", &Skidmark::maxSmokeRate);
    f.add("markWheel", &Skidmark::markWheel);
}

// Slips of 0.6 and 0.4 give 0.2. The floor holds up to a sum of 0.25 and the cap from 1.5 on.
float Skidmark::targetAlpha(float forwardSlip, float sidewaysSlip) {
    return mathf::clamp((forwardSlip + sidewaysSlip) * 0.2f, 0.05f, 0.3f);
}

const char* Skidmark::reasonText(DriftChainEnd why) {
    switch (why) {
        case DriftChainEnd::None: return "";
        case DriftChainEnd::Straightened: return "straightened";
        case DriftChainEnd::LeftTheGround: return "left the ground";
        case DriftChainEnd::TooSlow: return "too slow";
        case DriftChainEnd::MaxedOut: return "maxed out";
    }
    return "";
}

// A chain's end wins over the multiplier: the step that reaches 5 sets both and reads "X5" over
// "maxed out".
std::string Skidmark::feedbackMessage(const SkidOutcome& out) {
    if (out.chainEnd != DriftChainEnd::None) return "X" + std::to_string(out.chainScore) + "\n" + reasonText(out.chainEnd);
    if (out.multiplier >= 2) return "X" + std::to_string(out.multiplier);
    return {};
}

float Skidmark::slipThreshold(int controlType) { return controlType == 1 ? 0.01f : 0.05f; }

void Skidmark::OnStart() {
    trail = getComponentInChildren<TrailRenderer>();
    skidSmoke = getComponentInChildren<ParticleSystem>();
    dc = carOf(*this);
    rb = dc ? dc->getComponent<RigidBody>() : nullptr;
    ps = getComponent<ParticleSystem>();
    mobilHandBrake = scene().findObjectOfType<HandBrake>(true);
    carSoundController = dc ? dc->getComponent<CarSoundController>() : nullptr;
    smokeRate = 0;
    moneyTime = 0;
    skidTime = 1;
    shownMultiplier = 0;
}

void Skidmark::OnPhysicsStep() {
    // The return below also covers a missing car, which is why dc is used without a check further
    // down.
    WheelCollider* rearRight = carWheel(dc, kRearRight);
    if (!rearRight) return;
    WheelCollider* rearLeft = carWheel(dc, kRearLeft);
    SkidInput in;
    // The hit is cleared first so that the slip of an earlier step cannot linger when the wheel
    // finds no ground.
    hit = WheelHit{};
    in.grounded = rearRight->GetGroundHit(hit);
    in.sideways = std::fabs(hit.sidewaysSlip);
    in.forward = std::fabs(hit.forwardSlip);
    in.rearDown = rearRight->isGrounded() && rearLeft && rearLeft->isGrounded();
    in.speedMph = dc->getCurrentSpeed();
    in.handBrake = dc->mobilHandBrake && dc->mobilHandBrake->hb;
    in.aiCar = dc->bAICar;
    in.controlType = SettingsManager::ins ? SettingsManager::ins->controlType : 0;
    in.dt = Time::deltaTime();
    in.now = Time::time();
    // The mark and its smoke are only there to be seen; the reward and the squeal are not.
    if (scene().presented()) followContactPatch();
    apply(advance(in));
}

SkidOutcome Skidmark::advance(const SkidInput& in) {
    SkidOutcome out;
    const float a = slipThreshold(in.controlType);
    const float s = in.sideways, f = in.forward, dt = in.dt;

    // Smoke builds with the slip and dies away within 25/7 s once the tyre grips.
    if (in.grounded && (s >= a || f >= kSpinSlip)) {
        // At slips of 0.5 sideways and 0.2 forward a 0.02 s step adds 0.2 + 0.04 = 0.24. The 0.95
        // factor makes an AI car level off near 4.56 at that slip, where the player's smoke climbs
        // to maxSmokeRate.
        smokeRate += 20.0f * dt * s;
        smokeRate += 10.0f * dt * f;
        if (in.aiCar) smokeRate *= 0.95f;
        smokeRate = mathf::clamp(smokeRate, 0.0f, maxSmokeRate);
    } else {
        smokeRate = std::max(0.0f, smokeRate - 7.0f * dt);
    }
    out.smokeRate = smokeRate;

    if (!in.grounded || (s <= a && f <= kSpinSlip)) {
        // The mark fades within about a second and is wiped; in the air it goes at once.
        markAlpha = in.grounded ? mathf::lerp(markAlpha, 0.0f, mathf::clamp(2.0f * dt, 0.0f, 1.0f)) : 0.0f;
        // At a 0.02 s step the mark keeps 96% of its alpha each time, so 0.3 falls under 0.05
        // after 44 steps.
        out.clearMark = markAlpha < 0.05f;
        skidTime = 1;
        if (shownMultiplier >= 2) endChain(out, in.grounded ? DriftChainEnd::Straightened : DriftChainEnd::LeftTheGround);
        out.refreshMoney = true;
        out.markAlpha = markAlpha;
        return out;
    }
    out.markAlpha = markAlpha;
    // With only the rear-right wheel down the mark holds its alpha and a running chain is neither
    // advanced nor ended.
    if (!in.rearDown) return out;

    const float target = targetAlpha(f, s);
    out.squeal = s > kSquealSlip && in.speedMph > kSlowMph;
    markAlpha = mathf::lerp(markAlpha, target, mathf::clamp(5.0f * dt, 0.0f, 1.0f));
    out.markAlpha = markAlpha;
    out.startSmoke = true;
    skidTime = mathf::clamp(skidTime + 0.2f * dt, 1.0f, 5.0f);

    // The drift reward: the player's car only, every 0.1 s of a slide.
    if (in.aiCar || s <= kRewardSlip || moneyTime >= in.now) return out;
    // The cast drops the fraction: a slip of 0.7 gives 2 units, 0.5 gives 1 and 0.3 gives 0. Such
    // a small slip pays nothing, yet the multiplier still runs.
    const int units = static_cast<int>(s * 3.0f);
    // This runs once per reward tick, not per step. With a 0.02 s step it adds 0.2, as much as a
    // full second of plain sliding.
    if (in.handBrake) skidTime += 10.0f * dt;
    // A value of 2.4 decays to 1.92 and ends the chain. From 1 it drops to 0.8, so mult is 0 and
    // the tick pays nothing; the clamp above lifts it back to 1 in the next step.
    if (in.speedMph < kSlowMph) skidTime *= 0.8f;
    const int mult = static_cast<int>(skidTime);
    if (mult >= 2) {
        out.multiplier = mult;
        shownMultiplier = mult;
        if (mult >= 5) {
            // Only the accumulator starts over. The local mult stays 5, so this tick is still paid
            // at the full rate.
            skidTime = 1;
            endChain(out, DriftChainEnd::MaxedOut);
        }
    } else if (shownMultiplier >= 2) {
        // Within a slide the multiplier only grows, but for the decay below 15 mph.
        endChain(out, DriftChainEnd::TooSlow);
    }
    out.money = mult * units;
    out.refreshMoney = true;
    moneyTime = in.now + kRewardInterval;
    return out;
}

// The score is copied before it is zeroed. skidTime is left to the caller, since a chain that ends
// by slowing down keeps its decayed value.
void Skidmark::endChain(SkidOutcome& out, DriftChainEnd why) {
    out.chainEnd = why;
    out.chainScore = shownMultiplier;
    shownMultiplier = 0;
}

void Skidmark::followContactPatch() {
    WheelCollider* wheel = carWheel(dc, markWheel);
    if (!wheel) return;
    WheelHit patch;
    // Without contact the object stays where it last touched the road. The lift follows the
    // ground's normal, so it also works on slopes.
    if (!wheel->GetGroundHit(patch)) return;
    transform().setPositionAndRotation(patch.point + patch.normal * kMarkLift, dc->transform().rotation());
}

void Skidmark::apply(const SkidOutcome& out) {
    if (skidSmoke && scene().presented()) {
        // The rate is written in each presented step, also while it falls. Nothing here stops the
        // system; a rate of 0 ends the smoke.
        skidSmoke->setEmissionRateOverDistance(out.smokeRate);
        if (out.startSmoke && !skidSmoke->isPlaying()) skidSmoke->play();
    }
    if (trail && scene().presented()) {
        trail->startColor = {0, 0, 0, out.markAlpha};
        if (out.clearMark) trail->clear();
    }
    if (out.squeal && carSoundController) carSoundController->playSkidSound();
    if (FeedbackMessages* board = FeedbackMessages::current)
        if (const std::string message = feedbackMessage(out); !message.empty()) board->showFeedbackMessage(message, 2, true);
    if (GameManager::ins) {
        if (out.money > 0) GameManager::ins->addEarnedMoney(out.money);
        if (out.refreshMoney) GameManager::ins->updateEarnedTextAnimated();
    }
}

}  // namespace cs
