#pragma once
// The car's judge in a parking mission. A spot is made of two trigger volumes tagged
// "ParkingSpot"; the car is parked the moment it is inside both while the mission runs, at any
// speed. Touching anything not tagged "NoCrash" while the mission runs fails it.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class ParkChecker : public Component {
public:
    static void describe(Fields<ParkChecker>&) {}
    void OnStart() override { parkingSpots = 0; }
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

    static constexpr int kSpotsToPark = 2;
    static constexpr int kParkingMoney = 200;

    int parkingSpots = 0;  // spot volumes the car is inside, 0..2
};

}  // namespace cs
