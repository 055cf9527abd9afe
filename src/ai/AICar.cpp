#include "ai/AICar.h"

#include "level/Timer.h"
#include "vehicle/DriftController.h"

namespace cs {

void AICar::describe(Fields<AICar>&) {}

void AICar::OnTrackFinish() {
    DriftController* car = getComponent<DriftController>();
    if (!car || car->trackCompleted) return;
    if (car->checkPointsCompleted < car->totalCheckPoints - 3) return;
    car->lapsCompleted += 1;
    car->lapTime = Timer::ins ? Timer::ins->getElapsedTime() : 0.0f;
    if (car->lapsCompleted < car->totalLaps) {
        car->currentNode = car->firstNode;
        car->checkPointsCompleted = 1;
    } else {
        car->trackCompleted = true;
    }
}

}  // namespace cs
