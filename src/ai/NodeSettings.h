#pragma once
// Driving hints for the stretch of route that ends at a marker.

#include "core/scene/Fields.h"

namespace cs {

struct NodeSettings {
    static void describe(Fields<NodeSettings>& f);

    float speedLimit = 0;               // mph; 0 = no limit
    float speedLimitDistance = 0;       // m; the limit applies once closer than this
    bool handBrake = false;             // pull the hand brake approaching this marker
    float handBrakeDistance = 0;        // m
    float handBrakeDuration = 0;        // s
    float handBrakeThresholdSpeed = 0;  // mph; 0 or less means 40
};

}  // namespace cs
