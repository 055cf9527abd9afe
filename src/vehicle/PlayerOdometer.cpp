#include "vehicle/PlayerOdometer.h"

#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

// A jump longer than this in one physics step is a respawn or a reset, not driving (250 m/s).
constexpr float kLongestStep = 5.0f;  // m

}  // namespace

void PlayerOdometer::OnStart() {
    if (!car) car = DriftController::findPlayer(scene());
    if (!car || !odometer) return;
    odometer->sawCar = true;
    startSequence(countSteps());
}

Sequence PlayerOdometer::countSteps() {
    Vec3 last = car->transform().position();
    while (true) {
        co_await nextPhysicsStep();
        DriftController* c = car.get();
        if (!c) co_return;
        const Vec3 now = c->transform().position();
        const float step = (now - last).magnitude();
        if (step <= kLongestStep) odometer->metres += step;
        last = now;
    }
}

}  // namespace cs
