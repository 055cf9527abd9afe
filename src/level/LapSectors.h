#pragma once
// Where one lap lost time to another: the course cut into sectors of equal length and the time
// each lap took through each of them.

#include <vector>

#include "level/LapTrace.h"

namespace cs {

/// s into the lap when it first reached `distance` (m), between samples by straight lines; before
/// the first sample its time, past the last sample the lap's time.
[[nodiscard]] float timeAtDistance(const LapTrace& lap, float distance);

struct SectorTime {
    float start = 0, end = 0;   // m along the lap
    float time = 0;             // s the lap took from start to end
    float referenceTime = 0;    // s the reference took
    [[nodiscard]] float delta() const { return time - referenceTime; }  // s; positive: time lost
};

/// Differences smaller than this (s) are neither lost nor gained: sampling noise.
inline constexpr float kSectorTolerance = 0.05f;

/// `count` sectors of equal length over the lap's course, `lap` against `reference`. Empty when
/// either lap is empty or the course has no length.
[[nodiscard]] std::vector<SectorTime> compareSectors(const LapTrace& lap, const LapTrace& reference, int count);

}  // namespace cs
