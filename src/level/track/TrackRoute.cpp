#include "level/track/TrackRoute.h"

#include <algorithm>
#include <cmath>

namespace cs {

namespace {

constexpr float kGravity = 9.81f;        // m/s²
constexpr float kMphPerMs = 2.2369363f;  // the game's speed convention
constexpr float kCornerCurvature = 1.0f / 80.0f;  // 1/m; tighter than this is a corner

// Index of the smallest value: a closed profile pass that starts there is exact in one lap.
size_t argMin(const std::vector<float>& v) { return static_cast<size_t>(std::min_element(v.begin(), v.end()) - v.begin()); }

}  // namespace

bool Corner::hairpin() const {
    const float a = std::fabs(turn);
    return (a >= 120.0f && minRadius <= 35.0f) || (a >= 80.0f && minRadius <= 18.0f);
}

std::vector<float> speedProfile(const TrackPath& path, float lateralG, float brakeG, float accelG, float top) {
    const auto& samples = path.samples();
    const size_t n = samples.size();
    const float ds = path.step();
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
        const float k = std::fabs(samples[i].curvature);
        v[i] = k > 1e-6f ? std::min(top, std::sqrt(lateralG * kGravity / k)) : top;
    }
    const float brake = 2.0f * brakeG * kGravity * ds;
    const float accel = 2.0f * accelG * kGravity * ds;
    if (path.closed()) {
        // Backwards from the slowest point for braking, forwards from it for acceleration.
        const size_t lo = argMin(v);
        for (size_t k = 1; k <= n; ++k) {
            const size_t i = (lo + n - k) % n, next = (i + 1) % n;
            v[i] = std::min(v[i], std::sqrt(v[next] * v[next] + brake));
        }
        if (accelG > 0) {
            const size_t lo2 = argMin(v);
            for (size_t k = 1; k <= n; ++k) {
                const size_t i = (lo2 + k) % n, prev = (i + n - 1) % n;
                v[i] = std::min(v[i], std::sqrt(v[prev] * v[prev] + accel));
            }
        }
    } else {
        for (size_t i = n - 1; i-- > 0;) v[i] = std::min(v[i], std::sqrt(v[i + 1] * v[i + 1] + brake));
        if (accelG > 0)
            for (size_t i = 1; i < n; ++i) v[i] = std::min(v[i], std::sqrt(v[i - 1] * v[i - 1] + accel));
    }
    return v;
}

std::vector<Corner> findCorners(const TrackPath& path) {
    const auto& samples = path.samples();
    const int n = static_cast<int>(samples.size());
    const float ds = path.step();
    auto sign = [&](int i) {
        const float k = samples[static_cast<size_t>(((i % n) + n) % n)].curvature;
        return k > kCornerCurvature ? 1 : (k < -kCornerCurvature ? -1 : 0);
    };
    // On a closed line start the scan where no corner is, so none is cut in two.
    int begin = 0;
    if (path.closed()) {
        begin = -1;
        for (int i = 0; i < n && begin < 0; ++i)
            if (sign(i) == 0) begin = i;
        if (begin < 0) {
            // Turning all the way round: one corner.
            Corner c;
            c.start = 0;
            c.end = path.length();
            float most = 0;
            for (int i = 0; i < n; ++i) {
                const float k = samples[static_cast<size_t>(i)].curvature;
                c.turn += k * ds;
                if (std::fabs(k) > most) {
                    most = std::fabs(k);
                    c.apex = samples[static_cast<size_t>(i)].distance;
                }
            }
            c.turn *= 180.0f / 3.14159265f;
            c.minRadius = 1.0f / most;
            return {c};
        }
    }
    const int count = n;
    std::vector<Corner> corners;
    int i = 0;
    while (i < count) {
        const int sg = sign(begin + i);
        if (sg == 0) {
            ++i;
            continue;
        }
        Corner c;
        c.start = static_cast<float>(begin + i) * ds;
        float most = 0, turn = 0;
        int j = i;
        while (j < count && sign(begin + j) == sg) {
            const TrackSample& s = samples[static_cast<size_t>((begin + j) % n)];
            turn += s.curvature * ds;
            most = std::max(most, std::fabs(s.curvature));
            ++j;
        }
        // The apex: the middle of the stretch near the tightest curvature (a bend of one radius
        // peaks all along its arc).
        int first = -1, last = -1;
        for (int k = i; k < j; ++k)
            if (std::fabs(samples[static_cast<size_t>((begin + k) % n)].curvature) >= 0.9f * most) {
                if (first < 0) first = k;
                last = k;
            }
        c.apex = static_cast<float>(begin) * ds + 0.5f * static_cast<float>(first + last) * ds;
        c.end = static_cast<float>(begin + j) * ds;
        c.turn = turn * 180.0f / 3.14159265f;
        c.minRadius = 1.0f / most;
        if (path.closed()) {
            const float shift = c.start >= path.length() ? path.length() : 0.0f;
            c.start -= shift;
            c.end -= shift;
            c.apex = path.wrap(c.apex);
        }
        corners.push_back(c);
        i = j;
    }
    return corners;
}

std::vector<RouteMarker> planRoute(const TrackPath& path, const RouteSettings& rs, float from, float to) {
    const float ds = path.step();
    const std::vector<float> ai = speedProfile(path, rs.lateralGrip, rs.brakingGrip, 0.0f, rs.topSpeed);
    const std::vector<float> player =
        speedProfile(path, rs.playerLateralGrip, 1.2f, rs.playerAcceleration, rs.playerTopSpeed);
    auto profileAt = [&](const std::vector<float>& v, float s) { return v[static_cast<size_t>(path.indexAt(s))]; };
    auto lowest = [&](const std::vector<float>& v, float a, float b) {
        float m = profileAt(v, b);
        for (float s = a; s < b; s += ds) m = std::min(m, profileAt(v, s));
        return m;
    };
    auto spacingAt = [&](float s) {
        const float first = std::clamp(profileAt(player, s) * rs.secondsPerMarker, rs.minSpacing, rs.maxSpacing);
        const float d = std::clamp(lowest(player, s, s + first) * rs.secondsPerMarker, rs.minSpacing, rs.maxSpacing);
        // In bends no more than 0.9 radius apart, and close enough that the chord a driver takes
        // from the marker threshold short of one marker to the next (an arc of threshold plus
        // spacing) bulges less than the road's half width to the inside.
        float bend = 0;
        for (float x = s; x <= s + d; x += ds) bend = std::max(bend, std::fabs(path.at(x).curvature));
        if (bend <= 1e-6f) return d;
        const float chord = std::sqrt(8.0f * 0.85f * rs.halfWidth / bend) - rs.nextNodeThreshold;
        return std::clamp(std::min(0.9f / bend, chord), rs.minSpacing, d);
    };
    if (to <= from) return {};

    // Distances: greedy steps at the player's pace; the last marker lands exactly on `to`.
    std::vector<float> at{from};
    for (;;) {
        const float d = spacingAt(at.back());
        if (at.back() + d > to - 0.5f * d) {
            if (to - at.back() > 0.5f * d || at.size() == 1) at.push_back(to);
            else at.back() = to;
            break;
        }
        at.push_back(at.back() + d);
    }

    std::vector<RouteMarker> markers(at.size());
    for (size_t k = 0; k < at.size(); ++k) {
        const TrackSample s = path.at(at[k]);
        RouteMarker& m = markers[k];
        m.distance = at[k];
        // Towards the outside of a corner: the driver turns for the next marker once 12 m short of
        // this one, so a centred marker would pull it over the inside kerb.
        const float k1 = s.curvature;
        const float outward = -(k1 > 0 ? 1.0f : -1.0f) * 0.35f * rs.halfWidth * std::clamp(std::fabs(k1) * 30.0f, 0.0f, 1.0f);
        m.position = s.position + s.right * outward + Vec3::up() * rs.markerHeight;
        m.forward = s.forward;

        // The stretch on which a car heads for this marker: from just short of the previous one.
        const float prev = k > 0 ? at[k - 1] : at[k] - std::max(rs.nextNodeThreshold, rs.minSpacing);
        const float mph = lowest(ai, prev - rs.nextNodeThreshold, at[k]) * kMphPerMs;
        NodeSettings& ns = m.settings;
        if (mph < rs.noLimitAbove) {
            ns.speedLimit = std::max(std::floor(mph), rs.minimumLimit);
            ns.speedLimitDistance = std::round((at[k] - prev + rs.nextNodeThreshold + 8.0f) * 10.0f) / 10.0f;
            ns.handBrakeThresholdSpeed = std::max(40.0f, ns.speedLimit + 5.0f);
        }
    }

    // Hand-brake hints on hairpins only: the marker at the apex, pulled on the way in.
    for (const Corner& c : findCorners(path)) {
        if (!c.hairpin()) continue;
        float apex = c.apex;
        if (path.closed() && apex < from) apex += path.length();
        for (RouteMarker& m : markers) {
            if (m.distance + 1e-3f < apex - 6.0f) continue;
            if (m.distance > apex + 0.5f * rs.maxSpacing) break;
            NodeSettings& ns = m.settings;
            const float vApex = profileAt(ai, apex);
            ns.handBrake = true;
            ns.handBrakeDistance = std::round((rs.nextNodeThreshold + std::clamp(0.35f * vApex, 3.0f, 8.0f)) * 10.0f) / 10.0f;
            ns.handBrakeDuration = std::round(std::clamp(0.25f + (std::fabs(c.turn) - 90.0f) / 300.0f, 0.25f, 0.6f) * 100.0f) / 100.0f;
            if (ns.speedLimit <= 0) {
                ns.speedLimit = std::max(std::floor(vApex * kMphPerMs), rs.minimumLimit);
                ns.speedLimitDistance = rs.nextNodeThreshold + rs.minSpacing + 8.0f;
                ns.handBrakeThresholdSpeed = std::max(40.0f, ns.speedLimit + 5.0f);
            }
            break;
        }
    }
    return markers;
}

}  // namespace cs
