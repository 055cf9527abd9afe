#include "level/LapRecorder.h"

#include <algorithm>
#include <cmath>

namespace cs {

float LapRecorder::driftAngleOf(Vec3 forward, Vec3 velocity) {
    // Over the ground only: a car going over a crest is not drifting.
    const Vec2 f{forward.x, forward.z}, v{velocity.x, velocity.z};
    constexpr float kStill = 1.0f;  // m/s below which the direction of travel means nothing
    if (v.magnitude() < kStill || f.magnitude() < 1e-4f) return 0;
    const float c = std::clamp(Vec2::dot(f.normalized(), v.normalized()), -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}

const LapTrace& LapRecorder::lap(int number) const {
    static const LapTrace kNone;
    return number >= 1 && number <= lapsCompleted() ? laps_[static_cast<size_t>(number - 1)] : kNone;
}

int LapRecorder::bestLapNumber(bool besideLast) const {
    const int last = besideLast ? lapsCompleted() - 1 : lapsCompleted();
    int best = 0;
    for (int n = 1; n <= last; ++n)
        if (best == 0 || lap(n).lapTime() < lap(best).lapTime()) best = n;
    return best;
}

void LapRecorder::sample(const RouteLoop& loop, Vec3 position, float speed, float driftAngle, float dt) {
    if (!loop.valid()) return;
    progress_.sample(loop, position, clock_);
    speed_ = speed;
    drift_ = driftAngle;
    current_.courseLength = loop.length();
    if (!running_) {
        running_ = true;
        // The grid stands round the line: the lap starts at the copy of the line nearest the car.
        const float length = loop.length();
        lapStart_ = lineAlong_ + length * std::round((progress_.progress() - lineAlong_) / length);
    }
    if (current_.empty() || clock_ - current_.samples.back().time >= kSampleInterval - 1e-4f) add(progress_.progress() - lapStart_);
    clock_ += dt;
}

void LapRecorder::add(float distance) {
    LapSample s;
    s.distance = std::max(distance, current_.empty() ? 0.0f : current_.samples.back().distance);
    s.distance = std::max(s.distance, 0.0f);
    s.time = clock_;
    s.speed = speed_;
    s.driftAngle = drift_;
    current_.samples.push_back(s);
}

void LapRecorder::completeLap() {
    if (!running_) return;
    // The lap ends at the line: its last sample is the crossing itself.
    if (current_.empty() || current_.samples.back().time < clock_) add(progress_.progress() - lapStart_);
    laps_.push_back(current_);
    lapStart_ = progress_.progress();
    clock_ = 0;
    current_.samples.clear();
    add(0);
}

}  // namespace cs
