#pragma once
// The weather effects that ride on the main camera: the rain, shown only in a level that has rain.
// The rain object starts hidden and is switched a quarter of a second after the start, once the
// level is built.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SceneObject;

class CameraEffectScript : public Component {
public:
    static void describe(Fields<CameraEffectScript>& f);
    void OnStart() override;
    void setEffects();

    static constexpr float kSetEffectsDelay = 0.25f;  // s after the start

    Ref<SceneObject> rainParticle;
};

}  // namespace cs
