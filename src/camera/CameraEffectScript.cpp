/*
 * Hides the rain object at the start and sets it once more after a delay: shown if a current level
 * weather reports rain, hidden if there is none.
 */
#include "camera/CameraEffectScript.h"

#include "camera/LevelWeather.h"
#include "core/scene/SceneObject.h"

namespace cs {

void CameraEffectScript::describe(Fields<CameraEffectScript>& f) { f.add("rainParticle", &CameraEffectScript::rainParticle); }

void CameraEffectScript::OnStart() {
    if (rainParticle) rainParticle->setActive(false);
    invoke(&CameraEffectScript::setEffects, kSetEffectsDelay);
}

void CameraEffectScript::setEffects() {
    if (rainParticle) rainParticle->setActive(LevelWeather::current && LevelWeather::current->levelHasRain());
}

}  // namespace cs
