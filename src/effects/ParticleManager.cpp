/*
 * Publishes itself through ins while it exists and spawns effect copies, each paired with a
 * sequence that removes it later. The confetti object is looked up once, at creation, and later
 * calls use that reference.
 */
#include "effects/ParticleManager.h"

#include "core/audio/AudioSource.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"
#include "flow/GameManager.h"

namespace cs {

void ParticleManager::describe(Fields<ParticleManager>& f) {
    f.add("hitParticle", &ParticleManager::hitParticle);
    f.add("explosionParticle", &ParticleManager::explosionParticle);
    f.add("bigExplosionParticle", &ParticleManager::bigExplosionParticle);
    f.add("fireParticle", &ParticleManager::fireParticle);
    f.add("smokeParticle", &ParticleManager::smokeParticle);
}

void ParticleManager::OnCreate() {
    ins = this;
    if (Transform* c = transform().find("Confeties")) {
        confeties = &c->object();
        confeties->setActive(false);
    }
}

void ParticleManager::OnDestroy() {
    // A newer manager may have taken over ins, and destroying the older one must not clear it.
    if (ins == this) ins = nullptr;
}

void ParticleManager::showConfeties() {
    if (confeties) confeties->setActive(true);
}

SceneObject* ParticleManager::createParticle(const SceneObject& original, const Vec3& position, const Quat& rotation, float life) {
    SceneObject& copy = scene().instantiate(original, position, rotation);
    // Only a sounds value of 1 leaves the audio on; without a game manager the copy keeps its own
    // setting.
    if (AudioSource* audio = copy.getComponent<AudioSource>())
        if (GameManager::ins && GameManager::ins->sounds != 1) audio->setEnabled(false);
    startSequence(destroyAfter(Ref<SceneObject>(&copy), life));
    return &copy;
}

Sequence ParticleManager::destroyAfter(Ref<SceneObject> copy, float life) {
    co_await wait(life);
    // The copy may have been destroyed during the wait, so the reference is tested before use.
    if (copy) scene().destroy(*copy);
}

}  // namespace cs
