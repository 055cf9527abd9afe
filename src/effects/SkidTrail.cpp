/*
 * Each physics step first moves the smoke rate up or down with the steering input, then chooses
 * mark opacity and skid sound from the car's drift state. The smoke rate changes even when the
 * wheels are off the ground, while the rest needs a skid and both rear wheels down. OnStart
 * gathers the links, and without a car the step does nothing.
 */
#include "effects/SkidTrail.h"

#include <cmath>

#include "audio/CarSoundController.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/render/ParticleSystem.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "effects/CarEffectLinks.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"

namespace cs {

namespace {
constexpr int kRearRight = 2, kRearLeft = 3;
constexpr float kSteerDeadZone = 0.1f;
}  // namespace

void SkidTrail::describe(Fields<SkidTrail>& f) {
    f.add("skidSensitivity", &SkidTrail::skidSensitivity);
    f.add("maxSmokeRate", &SkidTrail::maxSmokeRate);
}

void SkidTrail::OnStart() {
    dc = carOf(*this);
    rb = dc ? dc->getComponent<RigidBody>() : nullptr;
    ps = getComponent<ParticleSystem>();
    mobilHandBrake = scene().findObjectOfType<HandBrake>(true);
    const std::vector<ParticleSystem*> systems = object().getComponentsInChildren<ParticleSystem>(true);
    skidSmoke = systems.size() > 1 ? systems[1] : nullptr;
    carSoundController = dc ? dc->getComponent<CarSoundController>() : nullptr;
    // Keeps the smoke silent until a slide in automatic mode plays it.
    stopSkidSmoke();
    smokeRate = 0;
}

void SkidTrail::stopSkidSmoke() {
    if (skidSmoke) skidSmoke->stop();
}

void SkidTrail::OnPhysicsStep() {
    if (!dc) return;
    const float dt = Time::deltaTime();
    if (dc->InputTurn > -kSteerDeadZone && dc->InputTurn < kSteerDeadZone) {
        smokeRate = std::max(0.0f, smokeRate - 8.0f * dt);
    } else {
        smokeRate += 10.0f * dt;
        // Applied per step, this holds AI cars to thin smoke: at 0.02 s steps the rate settles
        // near 1.8, where adding 0.2 and losing a tenth cancel out.
        if (dc->bAICar) smokeRate *= 0.9f;
        smokeRate = std::min(smokeRate, maxSmokeRate);
    }
    if (skidSmoke) skidSmoke->setEmissionRateOverDistance(smokeRate);

    // The slip in hit comes from an earlier step, since the ground query is made only in the last
    // branch below. A nonzero value keeps the skid alive until that query runs again.
    const bool skidding = (mobilHandBrake && mobilHandBrake->hb) || dc->speedoffset > 1 || hit.sidewaysSlip != 0;
    WheelCollider* rearRight = carWheel(dc, kRearRight);
    WheelCollider* rearLeft = carWheel(dc, kRearLeft);
    const bool rearDown = rearRight && rearLeft && rearRight->isGrounded() && rearLeft->isGrounded();
    if (ps) ps->setEmissionRateOverDistance(0);
    if (!skidding || !rearDown) {
        if (carSoundController) carSoundController->stopSkidSound();
        return;
    }
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;  // m/s
    if (dc->autoMode && speed > dc->SpeedThreshold && std::fabs(dc->horizontalInput) > 0.1f) {
        setMarkAlpha((dc->horizontalInput - 0.1f) * skidSensitivity);
        if (carSoundController) carSoundController->playSkidSound();
        if (skidSmoke && !skidSmoke->isPlaying()) skidSmoke->play();
    } else if (dc->speedoffset > 1 && !dc->autoMode) {
        // An offset of 2 with a threshold of 10 and sensitivity 1 gives alpha 0.2; the zero test
        // avoids a division by zero.
        setMarkAlpha(dc->TractionThreshold != 0 ? dc->speedoffset / dc->TractionThreshold * skidSensitivity : 0.0f);
        if (carSoundController) carSoundController->stopSkidSound();
    } else if (dc->frictionVal > 0 && rearRight->GetGroundHit(hit)) {
        if (hit.sidewaysSlip != 0) setMarkAlpha(std::fabs(hit.sidewaysSlip) * skidSensitivity);
        else if (carSoundController) carSoundController->stopSkidSound();
    }
}

void SkidTrail::setMarkAlpha(float alpha) {
    if (ps) ps->startColor = {1, 1, 1, alpha};
}

}  // namespace cs
