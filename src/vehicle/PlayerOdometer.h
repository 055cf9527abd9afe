#pragma once
// Adds up the distance the player's car travels, for the run's figure player_distance_m. The game
// puts one in every scene of a run; all of them count into the run's one Odometer.

#include <memory>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DriftController;

struct Odometer {
    double metres = 0;
    bool sawCar = false;  // some scene of the run had a player's car
};

class PlayerOdometer : public Component {
public:
    void OnStart() override;

    std::shared_ptr<Odometer> odometer;
    Ref<DriftController> car;  // empty: the car tagged "Player" is found on start

private:
    Sequence countSteps();
};

}  // namespace cs
