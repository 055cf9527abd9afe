#include "effects/BrakeLights.h"

#include "core/input/Input.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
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
    mrender = TailLightObject ? TailLightObject->getComponent<MeshRenderer>() : nullptr;
    if (mrender) m = mrender->sharedMaterials();
    mobilDccInp = scene().findObjectOfType<Decelerate>(true);
    mobilHandBrake = scene().findObjectOfType<HandBrake>(true);
}

bool BrakeLights::braking() const {
    return (mobilDccInp && mobilDccInp->dcc < 0) || Input::getAction("HandBrake") || (mobilHandBrake && mobilHandBrake->hb);
}

void BrakeLights::OnFrame() {
    if (!mrender) return;
    const bool on = braking();
    auto put = [&](int slot, const MaterialPtr& material) {
        if (material && slot >= 0 && static_cast<size_t>(slot) < m.size()) m[static_cast<size_t>(slot)] = material;
    };
    put(indexMaterial, on ? Ton : Toff);
    put(indexMaterialSecondary, on ? TonSecondary : ToffSecondary);
    mrender->setSharedMaterials(m);
}

}  // namespace cs
