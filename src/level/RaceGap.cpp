/*
 * Measures two cars along a closed course and turns their positions into a place and a time gap.
 * Each sampled position is projected on the loop, unwrapped into metres driven, and kept as a mark
 * when it is a new furthest point. The gap comes from when the leader passed the trailing car's
 * progress, so both cars need the same loop and clock.
 */
#include "level/RaceGap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cs {

RouteLoop::RouteLoop(std::vector<Vec3> points) : points_(std::move(points)) {
    if (points_.size() < 2) {
        // Fewer than two markers leave length_ at zero, so valid() is false and nothing is
        // measured.
        points_.clear();
        return;
    }
    start_.reserve(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        start_.push_back(length_);
        length_ += Vec3::distance(points_[i], points_[(i + 1) % points_.size()]);
    }
}

RouteLoop::Fix RouteLoop::locate(Vec3 p, int hint) const {
    Fix best;
    if (!valid()) return best;
    const int n = segments();
    // Three segments either way: a car moves less than that between two physics steps.
    constexpr int kReach = 3;
    const bool local = hint >= 0 && n > 2 * kReach + 1;
    const int first = local ? hint - kReach : 0;
    const int last = local ? hint + kReach : n - 1;
    float bestDist = std::numeric_limits<float>::max();
    for (int k = first; k <= last; ++k) {
        // Wraps the window round the loop, also below zero: with 20 segments and hint 1, k = -2
        // gives segment 18.
        const int i = ((k % n) + n) % n;
        const Vec3 a = points_[static_cast<size_t>(i)];
        const Vec3 b = points_[static_cast<size_t>((i + 1) % n)];
        const Vec3 ab = b - a;
        const float len2 = ab.sqrMagnitude();
        const float t = len2 > 0 ? std::clamp(Vec3::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = (a + ab * t - p).sqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            best.segment = i;
            best.along = start_[static_cast<size_t>(i)] + t * std::sqrt(len2);
        }
    }
    return best;
}

void CourseProgress::sample(const RouteLoop& loop, Vec3 position, float time) {
    if (!loop.valid()) return;
    const RouteLoop::Fix fix = loop.locate(position, segment_);
    const float length = loop.length();
    if (!started_) {
        // The grid stands round the first marker: a car just behind it is a little short of the
        // start, not nearly a lap ahead.
        progress_ = fix.along > length / 2 ? fix.along - length : fix.along;
        started_ = true;
    } else {
        // On a 1000 m loop, going from 990 to 10 gives -980, corrected to 20. This holds only
        // while a car moves less than half a lap between samples.
        float step = fix.along - lastAlong_;
        if (step > length / 2) step -= length;  // crossed the first marker backwards
        if (step < -length / 2) step += length;  // crossed it forwards
        progress_ += step;
    }
    lastAlong_ = fix.along;
    segment_ = fix.segment;
    // Strictly greater: reversing or standing still adds no mark, which keeps the marks sorted for
    // timeAt and its divisor above zero.
    if (marks_.empty() || progress_ > marks_.back().progress) marks_.push_back({progress_, time});
}

std::optional<float> CourseProgress::timeAt(float progress) const {
    if (marks_.empty()) return std::nullopt;
    if (progress <= marks_.front().progress) return marks_.front().time;
    if (progress > marks_.back().progress) return std::nullopt;
    // The checks above guarantee that a mark is found and that another precedes it.
    const auto it = std::lower_bound(marks_.begin(), marks_.end(), progress,
                                     [](const Mark& m, float p) { return m.progress < p; });
    const Mark& hi = *it;
    const Mark& lo = *(it - 1);
    const float f = (progress - lo.progress) / (hi.progress - lo.progress);
    return lo.time + (hi.time - lo.time) * f;
}

Standing standingOf(const CourseProgress& player, const CourseProgress& other, float now) {
    Standing s;
    const bool ahead = player.progress() >= other.progress();
    const CourseProgress& leader = ahead ? player : other;
    const CourseProgress& trailer = ahead ? other : player;
    // A leader without samples has no time to give, so now stands in and the gap is 0.
    const float passed = leader.timeAt(trailer.progress()).value_or(now);
    const float gap = std::max(0.0f, now - passed);
    s.place = ahead ? 1 : 2;
    s.gap = ahead ? gap : -gap;
    return s;
}

}  // namespace cs
