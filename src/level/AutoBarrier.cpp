/*
 * Swings a hinge through a repeating cycle, advanced once a frame while the race runs: turn down,
 * rest, turn up, rest. A collision or the end of the level leads to stop(), and the arm then stays
 * where it is, since only OnStart clears that flag.
 */
#include "core/physics/BoxCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "level/AutoBarrier.h"

namespace cs {

void AutoBarrier::describe(Fields<AutoBarrier>& f) {
    f.add("startTime", &AutoBarrier::startTime);
    f.add("delay", &AutoBarrier::delay);
    f.add("speed", &AutoBarrier::speed);
}

void AutoBarrier::OnStart() {
    pivot = object().parent();
    dir = 1;
    stopped = false;
}

void AutoBarrier::stop() {
    stopped = true;
    // With its collider off, the halted arm no longer blocks cars.
    if (BoxCollider* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

void AutoBarrier::OnFrame() {
    const GameManager* gm = GameManager::ins;
    if (!gm) return;
    if (gm->gameState == GameState::LevelCompletedAnimation || gm->gameState == GameState::LevelFailedAnimation) {
        if (!stopped) stop();
        return;
    }
    SceneObject* hinge = pivot.get();
    if (gm->gameState != GameState::Running || stopped || !hinge || Time::timeSinceStart() < startTime) return;

    const float clock = Time::timeSinceStart();
    Transform& t = hinge->transform();
    // Each frame the hinge closes the fraction frame time × speed of what is left of the swing,
    // so the arm turns at about 90 × speed degrees per second.
    auto swingTowards = [&](float targetZ) {
        const Vec3 e = t.localEulerAngles();
        // The callers set the target 90 degrees from the current angle each frame, so the rate
        // stays even: at speed 0.2, a 0.02 s frame gives k = 0.004 and a step of 0.36 degrees.
        const float k = std::min(1.0f, Time::deltaTime() * speed);
        const float z = e.z + mathf::deltaAngle(e.z, targetZ) * k;
        t.setLocalEulerAngles({e.x, e.y, z});
    };
    switch (dir) {
        case 1:
            swingTowards(t.localEulerAngles().z - 90);
            // Turning down from 0 wraps to just under 360 and falls towards 270; the lower bound
            // keeps an arm still at 0 from counting as down.
            if (t.localEulerAngles().z <= 269.95f && t.localEulerAngles().z > 1.0f) {
                dir = 2;
                waitTime = clock + delay;
            }
            break;
        case 2:
            if (clock >= waitTime) dir = 3;
            break;
        case 3:
            swingTowards(t.localEulerAngles().z + 90);
            if (t.localEulerAngles().z >= 358.0f || t.localEulerAngles().z < 1.0f) {
                dir = 4;
                waitTime = clock + delay;
            }
            break;
        case 4:
            if (clock >= waitTime) dir = 1;
            break;
        default: dir = 1;
    }
}

}  // namespace cs
