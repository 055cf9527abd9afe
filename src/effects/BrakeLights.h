#pragma once
// Swaps the tail-light materials while the player brakes: the foot brake on screen, the Space key
// or the hand brake. The controls are the player's, so a BrakeLights on any car follows the
// player's braking. It decides when; the car's CarSetup (on TailLightObject), which owns the
// brake lights, puts the materials in.

#include "core/render/Material.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarSetup;
class Decelerate;
class HandBrake;

class BrakeLights : public Component {
public:
    static void describe(Fields<BrakeLights>& f);

    void OnStart() override;
    void OnFrame() override;

    /// Whether the player's controls ask for the lights now.
    [[nodiscard]] bool braking() const;

    Ref<SceneObject> TailLightObject;  // its renderer carries the tail-light material
    MaterialPtr Toff, Ton;             // slot indexMaterial
    MaterialPtr ToffSecondary, TonSecondary;  // slot indexMaterialSecondary; may be empty
    int indexMaterial = 0;
    int indexMaterialSecondary = 0;

private:
    Ref<CarSetup> setup;
    Decelerate* mobilDccInp = nullptr;
    HandBrake* mobilHandBrake = nullptr;
};

}  // namespace cs
