/*
 * Merges the holds of several sources into one brake value and switches the player's brake lights
 * along with it. Holders are tracked by hold and letGo, which call the start and stop methods; the
 * car is looked up in OnStart.
 */
#include "vehicle/Decelerate.h"

#include "core/scene/Scene.h"
#include "vehicle/CarInputController.h"
#include "vehicle/DriftController.h"

namespace cs {

void Decelerate::describe(Fields<Decelerate>&) {}

void Decelerate::OnStart() {
    pressed = false;
    driftController = CarInputController::findPlayerCar(scene());
    carInputController = driftController ? driftController->getComponent<CarInputController>() : nullptr;
}

void Decelerate::OnFrame() { showHeld(transform(), pressed); }

bool Decelerate::linkedToOpponent() const { return driftController && driftController->isAICar(); }

void Decelerate::OnStartDeceleration() {
    if (linkedToOpponent()) return;
    pressed = true;
    dcc = -1;
    if (carInputController) carInputController->brakeLightsON();
}

void Decelerate::OnStopDeceleration() {
    if (linkedToOpponent()) return;
    pressed = false;
    dcc = 0;
    if (carInputController) carInputController->brakeLightsOFF();
}

void Decelerate::hold(int source) {
    holders_.add(source);
    // Runs even for a source already holding, so a repeated hold sets `pressed` again after the
    // car has cleared it.
    OnStartDeceleration();
}

void Decelerate::letGo(int source) {
    if (holders_.remove(source)) OnStopDeceleration();
}

}  // namespace cs
