#pragma once
// One parking mission of the parking level template: its start position (the child "SpawnPoint")
// and its spot, made of trigger volumes tagged "ParkingSpot". Only the lot of the mission being
// played is active, so only its spawn point counts when the car is placed.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class SpawnPoint;

class ParkingLot : public Component {
public:
    static void describe(Fields<ParkingLot>&) {}
    void OnCreate() override;

    Ref<SpawnPoint> spawnPoint;  // the mission's start pose, found on creation
};

}  // namespace cs
