#pragma once
// One lap as the lap tools read it: where the car was along the course and how it was going there.
// The recorder of the player's laps and the ghost of the best lap both give one; the live delta and
// the lap chart read them.

#include <vector>

namespace cs {

struct LapSample {
    float distance = 0;    // m along the course from the start of the lap
    float time = 0;        // s since the lap started
    float speed = 0;       // m/s
    float driftAngle = 0;  // deg between the car's nose and its travel, 0 when it runs straight
};

/// Samples in lap order: distance and time both rise.
struct LapTrace {
    std::vector<LapSample> samples;
    float courseLength = 0;  // m of one lap

    [[nodiscard]] bool empty() const { return samples.empty(); }
    [[nodiscard]] float lapTime() const { return samples.empty() ? 0.0f : samples.back().time; }
};

}  // namespace cs
