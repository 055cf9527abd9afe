/*
 * Hides the rain object at start, then leaves it to a delayed call to ask the level whether to
 * show it.
 */
#include "camera/CameraEffectScript.h"

#include "core/scene/SceneObject.h"
#include "level/Game.h"

namespace cs {

void CameraEffectScript::describe(Fields<CameraEffectScript>& f) { f.add("rainParticle", &CameraEffectScript::rainParticle); }

void CameraEffectScript::OnStart() {
    if (rainParticle) rainParticle->setActive(false);
    invoke(&CameraEffectScript::setEffects, kSetEffectsDelay);
}

void CameraEffectScript::setEffects() {
    // With no Game instance the rain stays hidden.
    if (rainParticle) rainParticle->setActive(Game::ins && Game::ins->levelHasRain());
}

}  // namespace cs
