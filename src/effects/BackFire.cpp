/*
 * Finds the car and the particle system once on start, then sets the flame from the car's backfire
 * flag each frame.
 */
#include "effects/BackFire.h"

#include "core/render/ParticleSystem.h"
#include "core/scene/SceneObject.h"
#include "effects/CarEffectLinks.h"
#include "vehicle/DriftController.h"

namespace cs {

void BackFire::describe(Fields<BackFire>&) {}

void BackFire::OnStart() {
    driftController = carOf(*this);
    flame = getComponent<ParticleSystem>();
    // Keeps the flame off until OnFrame first reads the flag.
    if (flame) flame->stop();
}

void BackFire::OnFrame() {
    if (!flame || !driftController) return;
    if (driftController->backfire) flame->play();
    else flame->stop();
}

}  // namespace cs
