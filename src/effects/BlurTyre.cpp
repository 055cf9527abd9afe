/*
 * Gives the car its own clone of the rim material on start, then each frame turns speed and
 * braking into a texture index and sets that texture on the clone. The changes show only because
 * OnStart has put the clone on the car's renderers. shown_ keeps the last index, so the material
 * is written only when it changes.
 */
#include "effects/BlurTyre.h"

#include "core/physics/RigidBody.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "effects/CarEffectLinks.h"
#include "garage/CarSetup.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"

namespace cs {

void BlurTyre::describe(Fields<BlurTyre>& f) {
    f.add("rimTexture", &BlurTyre::rimTexture);
    f.add("BlurAmount", &BlurTyre::BlurAmount);
}

int BlurTyre::textureFor(float v, float T, bool braking) {
    if (braking) return 0;
    // With T = 20, a speed of 9 gives 0, 15 gives 1 and 25 gives 2, while exactly 10 or 20 falls
    // through to −1.
    if (v < T / 2) return 0;
    if (v > T / 2 && v < T) return 1;
    if (v > T) return 2;
    return -1;
}

void BlurTyre::OnStart() {
    driftController = carOf(*this);
    rb = driftController ? driftController->getComponent<RigidBody>() : nullptr;
    decelerate = scene().findObjectOfType<Decelerate>(true);
    handBrake = scene().findObjectOfType<HandBrake>(true);
    if (!rimTexture || !driftController) return;
    // This car's own copy, on every renderer of the car that shares the original.
    const MaterialPtr original = rimTexture;
    rimTexture = original->clone();
    rimTexture->name = original->name;
    for (MeshRenderer* r : driftController->object().getComponentsInChildren<MeshRenderer>(true)) {
        std::vector<MaterialPtr> list = r->sharedMaterials();
        bool changed = false;
        // Compared with the saved original, since rimTexture already points to the clone.
        for (MaterialPtr& mat : list)
            if (mat == original) {
                mat = rimTexture;
                changed = true;
            }
        if (changed) r->setSharedMaterials(std::move(list));
    }
}

void BlurTyre::OnFrame() {
    if (!rimTexture || !driftController || !rb) return;
    const bool braking = (decelerate && decelerate->dcc < 0) || (handBrake && handBrake->hb);
    const int i = textureFor(rb->velocity().magnitude(), driftController->SpeedThreshold, braking);
    // The size test covers a BlurAmount list with fewer than three textures.
    if (i < 0 || static_cast<size_t>(i) >= BlurAmount.size() || i == shown_) return;
    shown_ = i;
    rimTexture->setTexture("_MainTex", BlurAmount[static_cast<size_t>(i)]);
    // The veil takes the rims' paint, which the player may have changed since the last time.
    if (const CarSetup* setup = driftController->getCarSetup()) {
        const Color rims = setup->getRimsColor();
        // Only the colour is taken over; the material keeps its own alpha. Rims with zero alpha
        // leave it unchanged.
        if (rims.a > 0) rimTexture->setColor("_Color", rims.withAlpha(rimTexture->color().a));
    }
}

}  // namespace cs
