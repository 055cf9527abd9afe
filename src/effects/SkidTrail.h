#pragma once
// The particle variant of the skid mark: mark particles (the particle system on this object)
// tinted by how hard the car drifts, and drift smoke (the second particle system on this object
// or below it) fed while the driver steers. It reads the car's drift state rather than the tyres
// alone, so it suits a car in the automatic drift mode.

#include "core/physics/WheelFrictionCurve.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarSoundController;
class DriftController;
class HandBrake;
class ParticleSystem;
class RigidBody;

class SkidTrail : public Component {
public:
    static void describe(Fields<SkidTrail>& f);

    void OnStart() override;
    void OnPhysicsStep() override;

    void stopSkidSmoke();

    [[nodiscard]] ParticleSystem* getSmoke() const { return skidSmoke; }

    float skidSensitivity = 1;  // 0..2
    float maxSmokeRate = 15;    // particles per metre at the most

private:
    void setMarkAlpha(float alpha);

    DriftController* dc = nullptr;
    RigidBody* rb = nullptr;
    ParticleSystem* ps = nullptr;
    WheelHit hit;
    HandBrake* mobilHandBrake = nullptr;
    ParticleSystem* skidSmoke = nullptr;
    CarSoundController* carSoundController = nullptr;
    float smokeRate = 0;
};

}  // namespace cs
