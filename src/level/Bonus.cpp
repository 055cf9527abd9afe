#include "level/Bonus.h"

#include "core/foundation/Random.h"
#include "core/physics/Collider.h"
#include "core/physics/RigidBody.h"
#include "core/render/Camera.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "vehicle/DriftController.h"

namespace cs {

void Bonus::describe(Fields<Bonus>& f) {
    f.add("amount", &Bonus::amount);
    f.add("rotationSpeed", &Bonus::rotationSpeed);
    f.add("randomRotation", &Bonus::randomRotation);
}

void Bonus::OnStart() {
    pickupAnimation = false;
    if (randomRotation) transform().rotate(Vec3{0, Random::range(0.0f, 180.0f), 0});
}

void Bonus::OnFrame() {
    const float dt = Time::deltaTime();
    transform().rotate(Vec3{0, dt * rotationSpeed * 60.0f, 0});
    if (!pickupAnimation) return;
    if (Camera* cam = Camera::main(scene())) {
        const Transform& view = cam->transform();
        transform().setPosition(transform().position() + view.right() * (5.0f * dt) + view.up() * (15.0f * dt));
    } else {
        transform().setPosition(transform().position() + Vec3{0, 15.0f * dt, 0});
    }
    // Measured from where it took off, not from sea level: a pick-up on a mountain road would
    // otherwise vanish the frame it is touched, and one in a valley would climb for ever.
    if (transform().position().y - flyFrom_ > kFlyAwayHeight) scene().destroy(object());
}

void Bonus::OnTriggerEnter(Collider& other) {
    if (pickupAnimation) return;
    RigidBody* body = other.attachedRigidbody();
    const DriftController* car = body ? body->object().getComponent<DriftController>() : nullptr;
    if (!car || car->isAICar() || !Game::ins || car != Game::ins->getPlayerCar()) return;
    // Past the finish the run's coins have been counted: a car rolling on through a pick-up leaves it.
    if (GameManager::ins && GameManager::ins->isLevelEnded()) return;
    startPickupAnimation();
    Game::ins->collectBonus(amount);
}

void Bonus::startPickupAnimation() {
    if (pickupAnimation) return;
    pickupAnimation = true;
    flyFrom_ = transform().position().y;
    // Collected once: the trigger goes before the next physics step can report the car again.
    for (Collider* c : object().getComponentsInChildren<Collider>(true)) c->setEnabled(false);
}

}  // namespace cs
