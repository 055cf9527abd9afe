/*
 * Turns a polygon of control points into an evenly sampled line with position, driving frame and
 * curvature at each sample. The helpers run in a fixed order: the input is checked, bends are
 * measured, shrunk to fit their straights, then traced as a dense polyline of roughly metre steps.
 * build measures that polyline, lays heights over it, resamples it and calls computeFrames last,
 * since frames need the finished positions. Headings are atan2(x, z), so 0 faces +z and growing
 * angles turn right. Lookups by distance go through wrap first, so closed and open lines share the
 * same code.
 */
#include "level/track/TrackPath.h"

#include <algorithm>
#include <cmath>

namespace cs {

namespace {

// A ground-plane vector in doubles; positions are narrowed to float only when build stores the
// samples.
struct P2 {
    double x, z;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.z + b.z}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.z - b.z}; }
P2 operator*(P2 a, double s) { return {a.x * s, a.z * s}; }
double norm(P2 a) { return std::sqrt(a.x * a.x + a.z * a.z); }
// Needs a non-zero length. Callers pass differences of neighbouring control points, which
// checkLine keeps at least 1 m apart on the ground.
P2 unit(P2 a) { return a * (1.0 / norm(a)); }
P2 rightOf(P2 d) { return {d.z, -d.x}; }  // cross(up, forward) in the ground plane

// Brings a heading difference into -pi..pi, so the short way round is taken: from 170° to -170°
// the raw difference is -340°, which becomes a 20° right turn.
double wrapRadians(double a) {
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return a;
}

/// One rounded corner: where its arc starts and ends, and the bend (> 0 to the right).
struct Fillet {
    // Ground-plane points. When turn is 0 the last three stay at zero and the tracing runs to
    // vertex instead.
    P2 vertex, in, out, center;
    // turn is in radians; tangent is the distance from vertex back to in and on to out.
    double turn = 0, radius = 0, tangent = 0;
    double headingIn = 0;
};

/// Heights blended between anchors (distance, height) with a cubic whose slope at each anchor is
/// the slope between its neighbours: smooth, and no overshoot on even grades.
double heightAt(const std::vector<std::pair<double, double>>& anchors, double s, double length, bool closed) {
    const size_t n = anchors.size();
    if (n == 1) return anchors[0].second;
    // Gives the anchor at any index, also outside the list. On a closed line the index wraps and
    // the distance moves by whole laps: with 4 anchors, index -1 is anchor 3 one length earlier
    // and index 4 is anchor 0 one length later. An open line repeats its end anchors.
    auto anchor = [&](long i) -> std::pair<double, double> {
        if (!closed) {
            const long j = std::clamp(i, 0L, static_cast<long>(n) - 1);
            return anchors[static_cast<size_t>(j)];
        }
        const long m = static_cast<long>(n);
        const long j = ((i % m) + m) % m;
        const double laps = static_cast<double>((i - j) / m);
        return {anchors[static_cast<size_t>(j)].first + laps * length, anchors[static_cast<size_t>(j)].second};
    };
    long k = 0;
    if (closed) {
        if (s < anchors[0].first) s += length;
        // Starts with the stretch from the last anchor over the origin to the first, which stays
        // chosen if rounding lets no interval match.
        k = static_cast<long>(n) - 1;
        for (long i = 0; i < static_cast<long>(n); ++i)
            if (anchor(i).first <= s && s < anchor(i + 1).first) k = i;
    } else {
        if (s <= anchors.front().first) return anchors.front().second;
        if (s >= anchors.back().first) return anchors.back().second;
        for (long i = 0; i + 1 < static_cast<long>(n); ++i)
            if (anchors[static_cast<size_t>(i)].first <= s) k = i;
    }
    const auto a0 = anchor(k - 1), a1 = anchor(k), a2 = anchor(k + 1), a3 = anchor(k + 2);
    const double h = a2.first - a1.first;
    // Two anchors at the same distance leave no stretch to blend over, and h is a divisor below.
    if (h <= 1e-9) return a1.second;
    auto slope = [](std::pair<double, double> p, std::pair<double, double> q) {
        return q.first - p.first > 1e-9 ? (q.second - p.second) / (q.first - p.first) : 0.0;
    };
    // At the ends of an open line there is no neighbour beyond, so the slope of the end stretch
    // itself is used.
    const double m1 = (!closed && k == 0) ? slope(a1, a2) : slope(a0, a2);
    const double m2 = (!closed && k + 2 >= static_cast<long>(n)) ? slope(a1, a2) : slope(a1, a3);
    const double t = (s - a1.first) / h, t2 = t * t, t3 = t2 * t;
    // Cubic Hermite form; the slopes are multiplied by h because t runs 0..1 over the stretch. For
    // an open line with anchors (0, 0), (100, 10), (200, 10) and s = 50, the slopes are 0.1 and
    // 0.05, giving 5 + 1.25 - 0.625 = 5.625 m.
    return (2 * t3 - 3 * t2 + 1) * a1.second + (t3 - 2 * t2 + t) * h * m1 + (-2 * t3 + 3 * t2) * a2.second +
           (t3 - t2) * h * m2;
}

/// Why the centre line cannot be built, or empty when it can.
std::string checkLine(const std::vector<Vec3>& points, const std::vector<float>& radii, bool closed, float step) {
    const size_t n = points.size();
    if (n < (closed ? 3u : 2u)) return closed ? "a closed line needs at least 3 points" : "a line needs at least 2 points";
    // Written as a negated comparison so that NaN is refused too; the radius test below does the
    // same.
    if (!(step > 0.1f)) return "the sample step must be above 0.1 m";
    for (size_t i = 0; i < n; ++i) {
        if (!points[i].isFinite()) return "point " + std::to_string(i) + " is not finite";
        // The last point of an open line has no next point to measure against.
        if (!closed && i + 1 == n) break;
        const Vec3 d = points[(i + 1) % n] - points[i];
        // Measured on the ground only: two points above one another count as too close, whatever
        // their heights, because the directions between them are taken in the ground plane.
        if (std::sqrt(d.x * d.x + d.z * d.z) < 1.0f)
            return "points " + std::to_string(i) + " and " + std::to_string((i + 1) % n) + " are closer than 1 m";
    }
    for (size_t i = 0; i < radii.size(); ++i)
        if (!(radii[i] >= 0 && radii[i] < 1e5f)) return "radius " + std::to_string(i) + " must be 0 or more";
    return {};
}

P2 groundPoint(const Vec3& p) { return P2{p.x, p.z}; }

/// Each point's bend between its incoming and outgoing straights, at its own radius (the default
/// where none is given), before the bends are fitted to their straights. Fails on a point that
/// turns back on itself.
std::string findCorners(const std::vector<Vec3>& points, const std::vector<float>& radii, float defaultRadius, bool closed,
                        std::vector<Fillet>& corners) {
    const size_t n = points.size();
    auto vertex = [&](size_t i) { return groundPoint(points[i]); };
    corners.assign(n, Fillet{});
    for (size_t i = 0; i < n; ++i) {
        Fillet& f = corners[i];
        f.vertex = vertex(i);
        // The ends of an open line keep turn, radius and tangent at 0, so they take no room from
        // their straights.
        const bool end = !closed && (i == 0 || i + 1 == n);
        if (end) continue;
        const P2 din = unit(f.vertex - vertex((i + n - 1) % n)), dout = unit(vertex((i + 1) % n) - f.vertex);
        f.headingIn = std::atan2(din.x, din.z);
        f.turn = wrapRadians(std::atan2(dout.x, dout.z) - f.headingIn);
        // Below 0.2° the corner is passed as a plain point, with no arc and no radius.
        if (std::fabs(f.turn) < 0.2 * M_PI / 180.0) {
            f.turn = 0;
            continue;
        }
        // Near 180° the tangent length below grows without bound, so no arc could join the two
        // straights.
        if (std::fabs(f.turn) > 179.0 * M_PI / 180.0) return "point " + std::to_string(i) + " turns back on itself";
        f.radius = (i < radii.size() && radii[i] > 0) ? radii[i] : defaultRadius;
        // The distance from the corner to where a circle of this radius touches both straights. A
        // 90° bend of 10 m radius needs 10 * tan(45°) = 10 m of each.
        f.tangent = f.radius * std::tan(std::fabs(f.turn) * 0.5);
    }
    return {};
}

/// Bends that need more straight than there is shrink to fit (both ends of a straight share it);
/// then each bend gets the points where its arc starts and ends and its centre. Each shrunk bend
/// is described in `note`.
void fitCorners(const std::vector<Vec3>& points, bool closed, std::vector<Fillet>& corners, std::string* note) {
    const size_t n = points.size();
    auto vertex = [&](size_t i) { return groundPoint(points[i]); };
    // Each bend keeps the smallest factor that either of its straights asks for, so the final
    // tangents fit on both sides.
    std::vector<double> scale(n, 1.0);
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const size_t j = (i + 1) % n;
        const double room = norm(vertex(j) - vertex(i)), need = corners[i].tangent + corners[j].tangent;
        if (need > room) {
            // Both bends shrink by the same share. Tangents of 30 m and 20 m on a 30 m straight
            // give 0.6, so they become 18 m and 12 m and just meet.
            const double f = room / need;
            scale[i] = std::min(scale[i], f);
            scale[j] = std::min(scale[j], f);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Fillet& f = corners[i];
        if (f.turn == 0) continue;
        // Shrinking by half a percent or less is applied but not reported.
        if (scale[i] < 0.995 && note) {
            if (!note->empty()) *note += "; ";
            *note += "the bend at point " + std::to_string(i) + " was made smaller to fit its straights (radius " +
                     std::to_string(static_cast<int>(std::lround(f.radius))) + " m to " +
                     std::to_string(static_cast<int>(std::lround(f.radius * scale[i]))) + " m)";
        }
        // Radius and tangent scale together, as the tangent is proportional to the radius at a
        // fixed turn.
        f.radius *= scale[i];
        f.tangent *= scale[i];
        const P2 din = unit(f.vertex - vertex((i + n - 1) % n)), dout = unit(vertex((i + 1) % n) - f.vertex);
        f.in = f.vertex - din * f.tangent;
        f.out = f.vertex + dout * f.tangent;
        // The centre lies one radius to the side of the arc's start, on the inside of the bend.
        f.center = f.in + rightOf(din) * (f.turn > 0 ? f.radius : -f.radius);
    }
}

/// The ground-plane polyline through the fitted corners, and where along it each point's height
/// is anchored (a fractional index into `points`).
struct Polyline {
    std::vector<P2> points;
    std::vector<double> anchorAt;
};

/// Points about 1 m apart: straights, then arcs. A closed line runs from the middle of corner 0's
/// bend round to it again; an open one from the first point to the last.
Polyline traceCorners(const std::vector<Fillet>& corners, bool closed) {
    const size_t n = corners.size();
    Polyline line;
    std::vector<P2>& dense = line.points;
    std::vector<double>& anchorAt = line.anchorAt;
    anchorAt.assign(n, 0.0);
    // The ends are taken by value because callers pass dense.back(), and push_back may move the
    // storage it refers to. A straight of no length still adds one point, a repeat of the last, so
    // later code must accept zero-length segments.
    auto addStraight = [&](P2 a, P2 b) {
        const int steps = std::max(1, static_cast<int>(std::ceil(norm(b - a))));
        // The start is skipped unless the line is empty, since the previous piece already ended
        // there.
        for (int k = dense.empty() ? 0 : 1; k <= steps; ++k) dense.push_back(a + (b - a) * (static_cast<double>(k) / steps));
    };
    auto addArc = [&](const Fillet& f, double from, double to) {  // fractions of the bend
        const double sign = f.turn > 0 ? 1.0 : -1.0;
        const double sweep = std::fabs(f.turn) * (to - from);
        const int steps = std::max(2, static_cast<int>(std::ceil(sweep * f.radius)));
        for (int k = dense.empty() ? 0 : 1; k <= steps; ++k) {
            const double heading = f.headingIn + f.turn * (from + (to - from) * k / steps);
            // The unit vector to the right of this heading. The centre is on that side in a right
            // turn and opposite in a left one, hence the sign below.
            const P2 r{std::cos(heading), -std::sin(heading)};
            dense.push_back(f.center - r * (sign * f.radius));
        }
    };
    if (closed) {
        // Runs one past the last corner, so that corner 0 comes up twice: the second half of its
        // bend opens the line and the first half closes it. The final point therefore falls on the
        // first, and the measured length is the full lap.
        for (size_t c = 0; c <= n; ++c) {
            const Fillet& f = corners[c % n];
            if (c == 0) {
                if (f.turn != 0) addArc(f, 0.5, 1.0);
                else dense.push_back(f.vertex);
                continue;
            }
            addStraight(dense.back(), f.turn != 0 ? f.in : f.vertex);
            // Skipped on the second visit to corner 0, which has no slot of its own at index n.
            if (c < n) anchorAt[c] = static_cast<double>(dense.size() - 1);
            if (f.turn != 0) {
                const size_t before = dense.size();
                addArc(f, 0.0, c == n ? 0.5 : 1.0);
                // The arc starts at the point before it and adds as many points as it has steps,
                // so its middle may fall between two. With 41 points before and 5 added, the
                // anchor is 40 + 2.5 = 42.5.
                if (c < n) anchorAt[c] = static_cast<double>(before - 1) + 0.5 * static_cast<double>(dense.size() - before);
            }
        }
        anchorAt[0] = 0;
    } else {
        dense.push_back(corners[0].vertex);
        for (size_t c = 1; c < n; ++c) {
            const Fillet& f = corners[c];
            addStraight(dense.back(), f.turn != 0 ? f.in : f.vertex);
            anchorAt[c] = static_cast<double>(dense.size() - 1);
            if (f.turn != 0) {
                const size_t before = dense.size();
                addArc(f, 0.0, 1.0);
                anchorAt[c] = static_cast<double>(before - 1) + 0.5 * static_cast<double>(dense.size() - before);
            }
        }
    }
    return line;
}

}  // namespace

std::optional<TrackPath> TrackPath::build(const std::vector<Vec3>& points, const std::vector<float>& radii, float defaultRadius,
                                          bool closed, float step, std::string* problem, std::string* note) {
    auto fail = [&](std::string text) -> std::optional<TrackPath> {
        if (problem) *problem = std::move(text);
        return std::nullopt;
    };
    if (std::string why = checkLine(points, radii, closed, step); !why.empty()) return fail(std::move(why));
    std::vector<Fillet> corners;
    if (std::string why = findCorners(points, radii, defaultRadius, closed, corners); !why.empty()) return fail(std::move(why));
    fitCorners(points, closed, corners, note);
    const Polyline line = traceCorners(corners, closed);
    const std::vector<P2>& dense = line.points;

    std::vector<double> along(dense.size(), 0.0);
    for (size_t i = 1; i < dense.size(); ++i) along[i] = along[i - 1] + norm(dense[i] - dense[i - 1]);
    const double total = along.back();
    if (total < 20.0) return fail("the line is shorter than 20 m");
    // Turns a fractional polyline index into metres. The cap keeps i + 1 in range; the last index
    // then comes out as the end of the last segment.
    auto alongAt = [&](double index) {
        const size_t i = std::min(static_cast<size_t>(index), dense.size() - 2);
        return along[i] + (along[i + 1] - along[i]) * (index - static_cast<double>(i));
    };
    std::vector<std::pair<double, double>> anchors;
    for (size_t i = 0; i < points.size(); ++i) anchors.emplace_back(alongAt(line.anchorAt[i]), points[i].y);
    if (!closed) anchors.back().first = total;

    TrackPath path;
    path.closed_ = closed;
    path.length_ = static_cast<float>(total);
    // Rounds to a whole number of steps so they divide the length evenly: 1003 m at a wanted 5 m
    // gives 201 steps of about 4.99 m. At least 8 are made, however large the wanted step.
    const int count = std::max(8, static_cast<int>(std::lround(total / step)));
    path.step_ = static_cast<float>(total / count);
    // An open line needs one more sample to stand on its end; on a closed line that sample would
    // repeat the first.
    const int sampleCount = closed ? count : count + 1;
    path.samples_.resize(static_cast<size_t>(sampleCount));
    // Only moves forward, as s grows from sample to sample, so the polyline is walked once.
    size_t seg = 0;
    for (int i = 0; i < sampleCount; ++i) {
        const double s = std::min(total, static_cast<double>(i) * path.step_);
        while (seg + 2 < along.size() && along[seg + 1] < s) ++seg;
        const double span = along[seg + 1] - along[seg];
        const double t = span > 1e-9 ? std::clamp((s - along[seg]) / span, 0.0, 1.0) : 0.0;
        const P2 q = dense[seg] + (dense[seg + 1] - dense[seg]) * t;
        TrackSample& out = path.samples_[static_cast<size_t>(i)];
        out.position = {static_cast<float>(q.x), static_cast<float>(heightAt(anchors, s, total, closed)), static_cast<float>(q.z)};
        out.distance = static_cast<float>(s);
    }
    path.computeFrames();
    return path;
}

// Needs the positions, step_ and closed_ to be set already.
void TrackPath::computeFrames() {
    const int n = static_cast<int>(samples_.size());
    auto index = [&](int i) { return closed_ ? ((i % n) + n) % n : std::clamp(i, 0, n - 1); };
    for (int i = 0; i < n; ++i) {
        // Taken across both neighbours, which centres the tangent on the sample. At an open line's
        // ends the index is clamped, leaving a one-sided difference.
        const Vec3 d = samples_[static_cast<size_t>(index(i + 1))].position - samples_[static_cast<size_t>(index(i - 1))].position;
        TrackSample& s = samples_[static_cast<size_t>(i)];
        s.forward = d.normalized();
        const Vec3 flat{s.forward.z, 0, -s.forward.x};  // cross(up, forward)
        // A vertical tangent has no horizontal right, so a fixed direction stands in.
        s.right = flat.sqrMagnitude() > 1e-10f ? flat.normalized() : Vec3::right();
    }
    // Heading change per metre, then a moving average over about ±6 m: the raw value jitters
    // between samples, and a driver feels the corner, not the sample.
    std::vector<double> heading(static_cast<size_t>(n)), raw(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Vec3& f = samples_[static_cast<size_t>(i)].forward;
        heading[static_cast<size_t>(i)] = std::atan2(f.x, f.z);
    }
    for (int i = 0; i < n; ++i) {
        const int a = index(i - 1), b = index(i + 1);
        // Across the origin of a closed line b is less than a, so one lap of samples is added:
        // with 100 samples, a = 99 and b = 1 give 2 steps.
        const double span = static_cast<double>(b - a + (closed_ && b < a ? n : 0)) * step_;
        raw[static_cast<size_t>(i)] = span > 0 ? wrapRadians(heading[static_cast<size_t>(b)] - heading[static_cast<size_t>(a)]) / span : 0.0;
    }
    // Half the window in samples, so it covers the same distance at any spacing: 2 m steps give 3
    // either side, 7 in all.
    const int w = std::max(1, static_cast<int>(std::lround(6.0f / step_)));
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        // On an open line the clamped index counts the end value repeatedly, so the divisor stays
        // the same.
        for (int k = -w; k <= w; ++k) sum += raw[static_cast<size_t>(index(i + k))];
        samples_[static_cast<size_t>(i)].curvature = static_cast<float>(sum / (2 * w + 1));
    }
}

float TrackPath::wrap(float s) const {
    if (!closed_) return std::clamp(s, 0.0f, length_);
    // fmod keeps the sign of s, so a negative distance needs one length added: -5 on a 200 m loop
    // becomes 195.
    float w = std::fmod(s, length_);
    if (w < 0) w += length_;
    return w;
}

int TrackPath::indexAt(float s) const {
    const int n = static_cast<int>(samples_.size());
    const int i = static_cast<int>(std::lround(wrap(s) / step_));
    // Rounding can reach n just before the origin, which is sample 0 again: 199.5 m in 2 m steps
    // rounds to 100 of 100.
    return closed_ ? i % n : std::clamp(i, 0, n - 1);
}

TrackSample TrackPath::at(float s) const {
    const int n = static_cast<int>(samples_.size());
    const float w = wrap(s);
    int i = static_cast<int>(std::floor(w / step_));
    float t = w / step_ - static_cast<float>(i);
    if (closed_) {
        i %= n;
    } else if (i >= n - 1) {
        // At or past the last sample, the final pair with t = 1 gives exactly that sample and
        // keeps i + 1 in range.
        i = n - 2;
        t = 1;
    }
    const TrackSample& a = samples_[static_cast<size_t>(i)];
    const TrackSample& b = samples_[static_cast<size_t>((i + 1) % n)];
    TrackSample out;
    out.position = Vec3::lerpUnclamped(a.position, b.position, t);
    out.forward = Vec3::lerpUnclamped(a.forward, b.forward, t).normalized();
    out.right = Vec3::lerpUnclamped(a.right, b.right, t).normalized();
    out.curvature = a.curvature + (b.curvature - a.curvature) * t;
    // Not blended like the rest, because between the last sample and sample 0 the stored distance
    // falls back to 0.
    out.distance = w;
    return out;
}

void TrackPath::shiftOrigin(float s) {
    if (!closed_) return;
    // The origin moves to the nearest sample, so it can be up to half a step from s. Frames and
    // curvature travel with their samples and need no recomputing; only distances are renumbered.
    const int k = indexAt(s);
    std::rotate(samples_.begin(), samples_.begin() + k, samples_.end());
    for (size_t i = 0; i < samples_.size(); ++i) samples_[i].distance = static_cast<float>(i) * step_;
}

float TrackPath::minRadius() const {
    float most = 0;
    for (const TrackSample& s : samples_) most = std::max(most, std::fabs(s.curvature));
    // The smoothing can make a short bend read wider than its arc. A practically straight line
    // gives 1e6 instead of dividing by nearly zero.
    return most > 1e-6f ? 1.0f / most : 1e6f;
}

}  // namespace cs
