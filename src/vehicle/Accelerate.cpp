/*
 * Turns presses from several sources into one pedal state. hold and letGo track the sources and
 * call the start and stop methods, which set pressed and acc; OnStart looks up the player's car
 * that these methods consult.
 */
#include "vehicle/Accelerate.h"

#include "core/scene/Scene.h"
#include "vehicle/CarInputController.h"
#include "vehicle/DriftController.h"

namespace cs {

void Accelerate::describe(Fields<Accelerate>&) {}

void Accelerate::OnStart() {
    pressed = false;
    driftController = CarInputController::findPlayerCar(scene());
    carInputController = driftController ? driftController->getComponent<CarInputController>() : nullptr;
}

void Accelerate::OnFrame() { showHeld(transform(), pressed); }

bool Accelerate::linkedToOpponent() const { return driftController && driftController->isAICar(); }

void Accelerate::OnStartAcceleration() {
    if (linkedToOpponent()) return;
    pressed = true;
    // Repeated presses simply set the same values again, which also restores pressed after the car
    // has cleared it.
    acc = 1;
    if (carInputController) carInputController->brakeLightsOFF();
}

void Accelerate::OnStopAcceleration() {
    if (linkedToOpponent()) return;
    pressed = false;
    acc = 0;
}

void Accelerate::hold(int source) {
    holders_.add(source);
    OnStartAcceleration();
}

void Accelerate::letGo(int source) {
    // The pedal state changes only when remove returns true.
    if (holders_.remove(source)) OnStopAcceleration();
}

}  // namespace cs
