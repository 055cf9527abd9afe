/*
 * Looks up the start pose once, on creation; a missing child or component leaves spawnPoint null
 * and is logged as an error.
 */
#include "level/ParkingLot.h"

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "level/SpawnPoint.h"

namespace cs {

void ParkingLot::OnCreate() {
    SceneObject* start = object().find("SpawnPoint");
    spawnPoint = start ? start->getComponent<SpawnPoint>() : nullptr;
    if (!spawnPoint) Log::error("Game", object().path() + " [ParkingLot]: no child \"SpawnPoint\" with a SpawnPoint; the car has nowhere to start");
}

}  // namespace cs
