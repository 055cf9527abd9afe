/*
 * Reports to the car's CarSetup on each frame whether the player is braking. The tail-light
 * renderer and its material settings are handed over once at start, and the switching itself is
 * left to that component.
 */
#include "effects/BrakeLights.h"

#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "garage/CarSetup.h"
#include "vehicle/Decelerate.h"
#include "vehicle/HandBrake.h"

namespace cs {

void BrakeLights::describe(Fields<BrakeLights>& f) {
    f.add("TailLightObject", &BrakeLights::TailLightObject);
    f.add("Toff", &BrakeLights::Toff);
    f.add("Ton", &BrakeLights::Ton);
    f.add("ToffSecondary", &BrakeLights::ToffSecondary);
    f.add("TonSecondary", &BrakeLights::TonSecondary);
    f.add("indexMaterial", &BrakeLights::indexMaterial);
    f.add("indexMaterialSecondary", &BrakeLights::indexMaterialSecondary);
}

void BrakeLights::OnStart() {
    setup = Ref<CarSetup>(TailLightObject ? TailLightObject->getComponent<CarSetup>() : nullptr);
    MeshRenderer* renderer = TailLightObject ? TailLightObject->getComponent<MeshRenderer>() : nullptr;
    // Warns only if the object has a renderer; with no object or no renderer, the lights are
    // skipped silently.
    if (!setup && renderer)
        Log::warning("Effects", "BrakeLights on \"" + object().name() + "\": the tail-light object \"" +
                                    TailLightObject->name() + "\" carries no CarSetup; its lights stay as they are");
    if (setup) setup->setTailLights({renderer, indexMaterial, indexMaterialSecondary, Toff, Ton, ToffSecondary, TonSecondary});
    // Either search may find nothing, which braking() allows for.
    mobilDccInp = scene().findObjectOfType<Decelerate>(true);
    mobilHandBrake = scene().findObjectOfType<HandBrake>(true);
}

bool BrakeLights::braking() const {
    // Any one source is enough, and a negative `dcc` is what counts as braking.
    return (mobilDccInp && mobilDccInp->dcc < 0) || Input::getAction("HandBrake") || (mobilHandBrake && mobilHandBrake->hb);
}

void BrakeLights::OnFrame() {
    // Without a setup the frame does nothing.
    if (CarSetup* s = setup.get()) s->showPlayerBraking(braking());
}

}  // namespace cs
