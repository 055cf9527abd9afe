#pragma once
// The centre line of a track, resampled at even arc-length steps with the driving frame and the
// horizontal curvature at each sample. Pure geometry, no scene objects: the builder, the route
// planner and the tests share it.
//
// Authored as a polygon with rounded corners: each control point is a corner whose bend is a
// circular arc of its radius, joined to the next by a straight, so straights are straight and
// bends have the radius the author gave (a hairpin is two 90° corners a diameter apart). The
// heights (y) of the points are reached at the middle of each bend and blended smoothly between.

#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {

struct TrackSample {
    Vec3 position;          // centre of the road surface, m
    Vec3 forward;           // unit tangent in the driving direction (follows the slope)
    Vec3 right;             // unit, horizontal, to the right of the driving direction
    float distance = 0;     // m along the line from sample 0
    float curvature = 0;    // 1/m in the horizontal plane, smoothed over ~12 m; > 0 turns right
};

class TrackPath {
public:
    /// A closed line needs 3 control points, an open one 2; neighbours closer than 1 m are refused.
    /// `radii` gives each corner's radius in metres (missing entries or 0: `defaultRadius`); a bend
    /// too big for the straights beside it is made smaller and `note` says so. An open line's end
    /// points are not corners. `step` is the wanted sample spacing in metres (the real one divides
    /// the length evenly). Distance 0 is where the line passes points[0] (the middle of its bend).
    [[nodiscard]] static std::optional<TrackPath> build(const std::vector<Vec3>& points, const std::vector<float>& radii,
                                                        float defaultRadius, bool closed, float step,
                                                        std::string* problem = nullptr, std::string* note = nullptr);

    [[nodiscard]] const std::vector<TrackSample>& samples() const { return samples_; }
    /// Closed: the length of the loop (sample 0 is not repeated at the end). Open: end to end.
    [[nodiscard]] float length() const { return length_; }
    [[nodiscard]] bool closed() const { return closed_; }
    [[nodiscard]] float step() const { return step_; }

    /// The line at distance `s`, interpolated (wrapped on a closed line, clamped on an open one).
    [[nodiscard]] TrackSample at(float s) const;
    /// Closed lines: `s` wrapped into 0..length. Open lines: clamped.
    [[nodiscard]] float wrap(float s) const;
    /// Makes distance `s` the new origin of a closed line (the finish line sits at 0).
    void shiftOrigin(float s);
    /// The smallest horizontal radius of the (smoothed) line, m.
    [[nodiscard]] float minRadius() const;
    /// Index of the sample nearest to distance `s`.
    [[nodiscard]] int indexAt(float s) const;

private:
    void computeFrames();

    std::vector<TrackSample> samples_;
    float length_ = 0;
    float step_ = 1;
    bool closed_ = true;
};

}  // namespace cs
