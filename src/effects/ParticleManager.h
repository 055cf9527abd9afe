#pragma once
// The scene's particle helper: hides its "Confeties" child on creation and can show it, and spawns
// timed copies of particle effects (silent when the game's sound is off).

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class ParticleManager : public Component {
public:
    static void describe(Fields<ParticleManager>& f);

    void OnCreate() override;
    void OnDestroy() override;

    /// Shows the "Confeties" object, if there is one.
    void showConfeties();
    /// A copy of `original` at the pose, destroyed after `life` seconds; its audio source is
    /// switched off when the game's sound is. Returns the copy.
    SceneObject* createParticle(const SceneObject& original, const Vec3& position, const Quat& rotation, float life);

    static inline ParticleManager* ins = nullptr;

    // Effect templates kept for the scene's use.
    Ref<SceneObject> hitParticle, explosionParticle, bigExplosionParticle, fireParticle, smokeParticle;

private:
    Sequence destroyAfter(Ref<SceneObject> copy, float life);
    Ref<SceneObject> confeties;
};

}  // namespace cs
