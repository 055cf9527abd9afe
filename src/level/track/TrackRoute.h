#pragma once
// Route markers for a centre line: where they stand and the driving hints each carries, derived
// from the curvature ahead.
//
// Two speed profiles drive the plan. The computer driver's profile (cornering at `lateralGrip`,
// braking at `brakingGrip`) gives the speed limits: a marker's limit is the lowest profile speed
// over the stretch on which a car heads for it, so limits fall ahead of a corner as fast as the car
// can brake. A player's profile (a quicker car, harder cornering) gives the spacing: the player's
// course progress moves at most one marker per second and a lap only counts with at most three
// markers missed, so markers must never come faster than one a second even for a quick player.
// That makes them about 18 m apart in hairpins and up to 90 m apart on long straights.

#include <vector>

#include "ai/NodeSettings.h"
#include "level/track/TrackPath.h"

namespace cs {

struct RouteSettings {
    float lateralGrip = 0.9f;        // g; the computer driver's cornering assumption
    float brakingGrip = 0.7f;        // g; its braking assumption
    float topSpeed = 65.0f;          // m/s; the profile's cap on straights
    float noLimitAbove = 125.0f;     // mph; a computed limit at or above this is no limit
    float minimumLimit = 15.0f;      // mph; no limit is lower
    float nextNodeThreshold = 12.0f; // m; where a marker counts as reached for the computer driver
    float halfWidth = 6.0f;          // m; markers move towards the outside of a corner within it
    float markerHeight = 0.5f;       // m above the road surface (a car's root height)

    // The quick player the spacing allows for.
    float playerLateralGrip = 1.3f;  // g
    float playerAcceleration = 0.6f; // g
    float playerTopSpeed = 72.0f;    // m/s (161 mph)
    float secondsPerMarker = 1.3f;   // s between markers at the player's speed
    float minSpacing = 14.0f;        // m
    float maxSpacing = 90.0f;        // m
};

struct RouteMarker {
    Vec3 position;       // local to the track, m
    Vec3 forward;        // driving direction at the marker
    float distance = 0;  // m along the centre line
    NodeSettings settings;
};

/// Speed in m/s at every sample: cornering at `lateralG`, braking at `brakeG` ahead of slower
/// stretches, accelerating at `accelG` out of them (0: no acceleration limit), capped at `top`.
[[nodiscard]] std::vector<float> speedProfile(const TrackPath& path, float lateralG, float brakeG, float accelG, float top);

/// Markers from distance `from` to `to` along the line (`to` may pass the origin of a closed line:
/// `to` < `from` means round through 0). Marker 1 first.
[[nodiscard]] std::vector<RouteMarker> planRoute(const TrackPath& path, const RouteSettings& settings, float from, float to);

/// A corner of the line: a stretch turning one way with a radius below 80 m.
struct Corner {
    float start = 0, end = 0;  // m along the line (end may exceed the length on a closed line)
    float apex = 0;            // m; where the curvature peaks
    float turn = 0;            // degrees, signed like the curvature
    float minRadius = 0;       // m
    [[nodiscard]] bool hairpin() const;
};
[[nodiscard]] std::vector<Corner> findCorners(const TrackPath& path);

}  // namespace cs
