/*
 * Every frame compares the steering of wheels 0 and 2 and the car's speed to decide whether to
 * emit, and moves one alpha value up or down to match. That value, kept in time, is written to the
 * material in both cases, so smoke already in the air fades too. OnStart must run first to give
 * the car its own material.
 */
#include "effects/SmokeTrail.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/render/ParticleSystem.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "effects/CarEffectLinks.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {
constexpr float kSmokePerMetre = 25.0f;
constexpr float kRiseTime = 500.0f;  // s of slide per unit of alpha
constexpr float kFallTime = 92.0f;   // s per unit of alpha once the slide ends
}  // namespace

void SmokeTrail::describe(Fields<SmokeTrail>& f) {
    f.add("smokeMaterial", &SmokeTrail::smokeMaterial);
    f.add("smokeInfrequency", &SmokeTrail::smokeInfrequency);
    f.add("smokeSensitivity", &SmokeTrail::smokeSensitivity);
}

void SmokeTrail::OnStart() {
    ps = getComponent<ParticleSystem>();
    dc = carOf(*this);
    rb = dc ? dc->getComponent<RigidBody>() : nullptr;
    if (!smokeMaterial && ps) smokeMaterial = ps->material;
    if (smokeMaterial) {
        // Compared before cloning, because the clone is a different object; the particle system
        // gets the clone only if it was using this material.
        const bool drawn = ps && ps->material == smokeMaterial;
        smokeMaterial = smokeMaterial->clone();
        if (drawn) ps->material = smokeMaterial;
    }
}

void SmokeTrail::OnFrame() {
    WheelCollider* front = carWheel(dc, 0);
    WheelCollider* rear = carWheel(dc, 2);
    if (!front || !rear || !ps) return;
    const float dt = Time::deltaTime();
    // Only the steering magnitudes count: front -12° and rear 0° differ by 12, while 10° left and
    // 10° right differ by 0.
    const float d = std::fabs(std::fabs(front->steerAngle) - std::fabs(rear->steerAngle));
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;  // m/s
    if (d > smokeInfrequency && speed > dc->SpeedThreshold + dc->TractionThreshold / 5.0f) {
        ps->setEmissionRateOverDistance(kSmokePerMetre);
        // Ten seconds of sliding add only 0.02.
        time = mathf::clamp(time + dt / kRiseTime, 0.0f, smokeSensitivity);
        setAlpha();
        ps->play();
    } else {
        // Falls over five times faster than it rises: ten seconds take away about 0.11, down to
        // zero.
        time = mathf::clamp(time - dt / kFallTime, 0.0f, smokeSensitivity);
        setAlpha();
        ps->setEmissionRateOverDistance(0);
    }
}

void SmokeTrail::setAlpha() {
    if (smokeMaterial) smokeMaterial->setColor("_Color", {1, 1, 1, time});
}

}  // namespace cs
