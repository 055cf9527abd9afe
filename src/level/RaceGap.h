#pragma once
// Where two cars stand against each other on a lap course, and how many seconds apart they are at
// the same place on it. The course is the route's markers taken as a closed loop; a car's progress
// is metres driven along it, unwrapped across laps, so a lap ahead reads a lap length ahead.

#include <optional>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {

class RouteLoop {
public:
    RouteLoop() = default;
    /// The markers in driving order; the last joins the first.
    explicit RouteLoop(std::vector<Vec3> points);

    [[nodiscard]] bool valid() const { return length_ > 0; }
    [[nodiscard]] float length() const { return length_; }
    [[nodiscard]] int segments() const { return static_cast<int>(points_.size()); }

    struct Fix {
        float along = 0;  // m from the first marker, 0..length
        int segment = 0;  // segment i runs from marker i to marker i + 1
    };
    /// The nearest point of the loop to `p`. With a `hint` (the segment of the last fix) only the
    /// segments near it are searched, so a road that passes close to another part of the course
    /// (a hairpin, a bridge) cannot make the car jump there.
    [[nodiscard]] Fix locate(Vec3 p, int hint = -1) const;

private:
    std::vector<Vec3> points_;
    std::vector<float> start_;  // m along the loop where each segment starts
    float length_ = 0;
};

/// One car's progress along the loop and when it first reached each point of it.
class CourseProgress {
public:
    void sample(const RouteLoop& loop, Vec3 position, float time);
    [[nodiscard]] bool started() const { return started_; }
    /// m along the course since the start, laps included (negative behind the first marker).
    [[nodiscard]] float progress() const { return progress_; }
    /// When the car first got as far as `progress`; before its first sample, that sample's time.
    [[nodiscard]] std::optional<float> timeAt(float progress) const;

private:
    struct Mark {
        float progress, time;
    };
    std::vector<Mark> marks_;  // new furthest points only, so both columns rise
    float progress_ = 0, lastAlong_ = 0;
    int segment_ = -1;
    bool started_ = false;
};

struct Standing {
    int place = 1;    // 1 or 2
    float gap = 0;    // s: positive ahead of the other car, negative behind it
};

/// The player's place and the time gap at the same course position: the leader passed the point
/// the trailing car has reached `gap` seconds ago.
[[nodiscard]] Standing standingOf(const CourseProgress& player, const CourseProgress& other, float now);

}  // namespace cs
