#pragma once
// The light a track is raced in: the sky's colours, the sun (or the moon), the ambient light and
// the fog, by time of day. A track sets them on the scene's sky and sun when it is built.

#include <string>

#include "core/foundation/Vec.h"

namespace cs {

class Scene;

struct TimeOfDay {
    const char* name;
    Color zenith, horizon, ground;
    Color sunColor;
    float sunIntensity;
    float sunElevation;    // degrees above the horizon
    float sunBearing;      // degrees, clockwise from straight ahead of the grid to where the sun stands
    float sunSize;         // degrees across the disc
    float shadowStrength;  // 0..1
    float ambient;         // the sky's light on surfaces, times
    float fogStart, fogEnd;  // m
    bool night;            // the lamps and lit windows glow
};

/// The time of day called `name`, or nullptr.
[[nodiscard]] const TimeOfDay* findTimeOfDay(const std::string& name);
/// "noon, sunrise, ...", for messages.
[[nodiscard]] std::string timeOfDayNames();
/// Sets the scene's first sky and brightest light to `t`, the sun placed relative to `gridForward`
/// (the direction the cars face on the grid, world space). A scene without them is left alone.
void applyTimeOfDay(Scene& scene, const TimeOfDay& t, const Vec3& gridForward);

}  // namespace cs
