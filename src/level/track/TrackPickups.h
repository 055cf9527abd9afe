#pragma once
// The pick-ups of a track: spinning coins ("Bonus") spread evenly along the centre line between
// two distances, stepping between the middle of the road and the two racing lanes, so collecting
// them all means weaving across the road.

#include "core/scene/SceneObject.h"
#include "level/track/TrackPath.h"

namespace cs {

struct PickupLayout {
    int count = 0;
    int amount = 5;     // coins each
    float from = 0;     // m along the line
    float to = 0;       // m along the line
    float lane = 3;     // m either side of the centre
};

/// Builds "Pickups" under `parent` with `layout.count` pick-ups "1".."N"; nothing when count is 0.
void placePickups(SceneObject& parent, const TrackPath& path, const PickupLayout& layout);

/// Height of a pick-up's centre above the road, m: at a car's shoulder, where the hull meets it.
inline constexpr float kPickupHeight = 1.1f;

}  // namespace cs
