#pragma once
// The player's laps as traces for the lap chart (and whatever else reads a lap): fed every physics
// step with where the car is, it keeps a sample every kSampleInterval seconds of the running lap,
// and keeps each counted lap: the last one, the best one, any by number.
//
// Distance is metres along the route's markers from the finish line, unwrapped, so it keeps rising
// where the markers' loop starts again; a car that backs up keeps its furthest distance, so the
// samples' distances never fall.

#include <vector>

#include "core/foundation/Vec.h"
#include "level/LapTrace.h"
#include "level/RaceGap.h"

namespace cs {

class LapRecorder {
public:
    static constexpr float kSampleInterval = 0.1f;  // s of lap time between samples

    /// `lineAlong`: where the finish line lies along `loop`, m from its first marker.
    explicit LapRecorder(float lineAlong = 0) : lineAlong_(lineAlong) {}

    /// One physics step of `dt` seconds while the race runs: where the car is at its start, its
    /// speed (m/s) and drift angle (deg). The lap's clock adds the steps' durations as the car's own
    /// lap time does, so a lap's time reads as the dashboard shows it.
    void sample(const RouteLoop& loop, Vec3 position, float speed, float driftAngle, float dt);
    /// The lap counted at the line (before the step after the crossing is sampled) is kept; the
    /// next lap starts here.
    void completeLap();

    [[nodiscard]] int lapsCompleted() const { return static_cast<int>(laps_.size()); }
    /// Lap `number` (1 for the first counted); empty when there is no such lap.
    [[nodiscard]] const LapTrace& lap(int number) const;
    /// The last counted lap; empty before the first.
    [[nodiscard]] const LapTrace& lastLap() const { return lap(lapsCompleted()); }
    /// The number of the quickest counted lap (the earlier of equals), 0 when none; with
    /// `besideLast` the last lap is left out, so the last lap can be held against the rest.
    [[nodiscard]] int bestLapNumber(bool besideLast = false) const;
    [[nodiscard]] const LapTrace& bestLap() const { return lap(bestLapNumber()); }
    [[nodiscard]] const LapTrace& currentLap() const { return current_; }

    /// deg between a car's nose and its travel over the ground (0..180); 0 when it is all but still.
    [[nodiscard]] static float driftAngleOf(Vec3 forward, Vec3 velocity);

private:
    void add(float distance);

    CourseProgress progress_;
    LapTrace current_;
    std::vector<LapTrace> laps_;
    float lineAlong_ = 0;
    float lapStart_ = 0;       // progress where the running lap started, m
    float clock_ = 0;          // s into the running lap
    float speed_ = 0, drift_ = 0;
    bool running_ = false;     // the first sample has been taken
};

}  // namespace cs
