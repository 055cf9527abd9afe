/*
 * Splits a lap into equal stretches of the course and times each against a reference lap.
 * compareSectors cuts both laps at the same distances and gets each sector's time by subtracting
 * two timeAtDistance lookups. The lookups search by bisection, so the samples' distances must
 * never fall.
 */
#include "level/LapSectors.h"

#include <algorithm>

namespace cs {

float timeAtDistance(const LapTrace& lap, float distance) {
    const std::vector<LapSample>& s = lap.samples;
    if (s.empty()) return 0;
    if (distance <= s.front().distance) return s.front().time;
    if (distance >= s.back().distance) return s.back().time;
    // The checks above leave a distance strictly inside the samples, so `hi` always has a
    // predecessor. With samples at 10 m, 1.0 s and 20 m, 1.4 s, 15 m gives f = 0.5 and 1.2 s.
    const auto hi = std::lower_bound(s.begin(), s.end(), distance, [](const LapSample& a, float d) { return a.distance < d; });
    const auto lo = hi - 1;
    const float span = hi->distance - lo->distance;
    const float f = span > 0 ? (distance - lo->distance) / span : 1.0f;
    return lo->time + (hi->time - lo->time) * f;
}

std::vector<SectorTime> compareSectors(const LapTrace& lap, const LapTrace& reference, int count) {
    std::vector<SectorTime> out;
    const float length = lap.courseLength > 0 ? lap.courseLength : reference.courseLength;
    if (lap.empty() || reference.empty() || length <= 0 || count < 1) return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SectorTime t;
        t.start = length * static_cast<float>(i) / static_cast<float>(count);
        // The last sector runs to the line, wherever the samples put it.
        const bool last = i == count - 1;
        t.end = last ? length : length * static_cast<float>(i + 1) / static_cast<float>(count);
        t.time = (last ? lap.lapTime() : timeAtDistance(lap, t.end)) - timeAtDistance(lap, t.start);
        t.referenceTime = (last ? reference.lapTime() : timeAtDistance(reference, t.end)) - timeAtDistance(reference, t.start);
        out.push_back(t);
    }
    return out;
}

}  // namespace cs
