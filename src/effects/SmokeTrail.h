#pragma once
// Smoke of a counter-steered slide: while the front and rear wheels are steered more than
// `smokeInfrequency` degrees apart at speed, the particle system on this object emits and its
// material's alpha creeps up towards `smokeSensitivity`; otherwise the alpha sinks back.
// The material is this car's own copy, so one car's slide does not thicken another's smoke.

#include "core/render/Material.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DriftController;
class ParticleSystem;
class RigidBody;

class SmokeTrail : public Component {
public:
    static void describe(Fields<SmokeTrail>& f);

    void OnStart() override;
    void OnFrame() override;

    [[nodiscard]] float getAlpha() const { return time; }

    MaterialPtr smokeMaterial;    // "_Color" alpha is faded; the particle system's when not set
    float smokeInfrequency = 5;   // degrees, 0..10
    float smokeSensitivity = 0.5f;  // the most alpha, 0..1

private:
    void setAlpha();

    DriftController* dc = nullptr;
    RigidBody* rb = nullptr;
    ParticleSystem* ps = nullptr;
    float time = 0;  // current smoke alpha
};

}  // namespace cs
