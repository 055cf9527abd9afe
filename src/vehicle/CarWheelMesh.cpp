// Wheel and caliper meshes of CarBody, and the cache of generated car meshes. A wheel is a tyre
// and a rim lip turned about the axle (x), spokes in front of a brake disc and a dark back plate
// that stops the view through the wheel; the caliper sits between the disc and the spokes, so it
// shows through the gaps. Left wheels are mirror images, with the spokes on the outside.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "core/render/MeshBuilder.h"
#include "vehicle/CarBody.h"
#include "vehicle/CarMeshCache.h"

namespace cs {

namespace carmesh {

MeshPtr cached(const std::string& key, const std::function<MeshPtr()>& make) {
    static std::map<std::string, std::weak_ptr<Mesh>> meshes;
    if (auto it = meshes.find(key); it != meshes.end())
        if (MeshPtr m = it->second.lock()) return m;
    MeshPtr m = make();
    meshes[key] = m;
    return m;
}

}  // namespace carmesh

namespace {

constexpr int kAround = 32;  // segments around the axle

// Turns a profile of (x along the axle, radius) points about the x axis. Walking the profile, the
// surface faces to the left of the direction of travel in the (x, r) plane: a profile walked
// towards +x at a constant radius faces outwards. A repeated point makes a sharp edge.
void revolve(MeshBuilder& b, const std::vector<Vec2>& profile) {
    const size_t n = profile.size();
    auto segmentNormal = [&](size_t k) {  // of the segment k → k+1, as (x, r); zero when degenerate
        const Vec2 d = profile[k + 1] - profile[k];
        return d.sqrMagnitude() < 1e-10f ? Vec2{} : Vec2{-d.y, d.x}.normalized();
    };
    for (size_t k = 0; k + 1 < n; ++k) {
        const Vec2 sn = segmentNormal(k);
        if (sn.sqrMagnitude() == 0) continue;
        // Smooth across a joint unless the neighbouring segment is a repeated point.
        auto pointNormal = [&](size_t point, bool atStart) {
            Vec2 sum = sn;
            if (atStart && point > 0) sum += segmentNormal(point - 1);
            if (!atStart && point + 1 < n) sum += segmentNormal(point);
            return sum.sqrMagnitude() < 1e-10f ? sn : sum.normalized();
        };
        const Vec2 n0 = pointNormal(k, true), n1 = pointNormal(k + 1, false);
        std::vector<std::uint32_t> r0, r1;
        for (int i = 0; i <= kAround; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / kAround;
            const Vec3 e{0, std::cos(a), std::sin(a)};
            const float u = static_cast<float>(i) / kAround;
            r0.push_back(b.addVertex(Vec3{profile[k].x, 0, 0} + e * profile[k].y, Vec3{n0.x, 0, 0} + e * n0.y, {u, 0}));
            r1.push_back(b.addVertex(Vec3{profile[k + 1].x, 0, 0} + e * profile[k + 1].y, Vec3{n1.x, 0, 0} + e * n1.y, {u, 1}));
        }
        for (int i = 0; i < kAround; ++i) b.addQuad(r0[i], r0[i + 1], r1[i + 1], r1[i]);
    }
}

// The profile mirrored to the other side of the wheel, walked the other way so it still faces out.
std::vector<Vec2> mirrored(std::vector<Vec2> profile) {
    for (Vec2& p : profile) p.x = -p.x;
    std::reverse(profile.begin(), profile.end());
    return profile;
}

// A disc (thin cylinder) about the x axis centred at x.
void disc(MeshBuilder& b, float x, float radius, float thickness) {
    b.setTransform(Mat4::trs({x, 0, 0}, Quat::fromToRotation(Vec3::up(), Vec3::right()), Vec3::one()));
    b.cylinder(radius, thickness, kAround);
    b.setTransform(Mat4::identity());
}

}  // namespace

MeshPtr CarBody::wheelMesh(bool leftSide) const {
    char key[256];
    std::snprintf(key, sizeof key, "wheel %.4f %.4f %.4f %d %d", wheelRadius, wheelWidth, rimSize, spokes, leftSide ? 1 : 0);
    return carmesh::cached(key, [&] {
        const float R = std::max(wheelRadius, 0.1f);
        const float hw = 0.5f * std::clamp(wheelWidth, 0.08f, R * 1.6f);
        const float rr = R * std::clamp(rimSize, 0.4f, 0.85f);
        const float bead = rr + 0.01f;
        const float sh = std::min(0.035f, 0.25f * hw);
        const float side = leftSide ? -1.0f : 1.0f;  // the outer face is at x = side · hw
        auto oriented = [&](const std::vector<Vec2>& outerRight) { return leftSide ? mirrored(outerRight) : outerRight; };
        MeshBuilder b;

        // Tyre: inner sidewall, rounded shoulders, tread, outer sidewall (built for the right side).
        b.subMesh(Tyre);
        revolve(b, oriented({{-hw + 0.012f, bead},
                             {-hw, bead + 0.3f * (R - bead)},
                             {-hw, R - sh},
                             {-hw + 0.3f * sh, R - 0.3f * sh},
                             {-hw + sh, R},
                             {hw - sh, R},
                             {hw - 0.3f * sh, R - 0.3f * sh},
                             {hw, R - sh},
                             {hw, bead + 0.3f * (R - bead)},
                             {hw - 0.012f, bead}}));
        // The back plate closes the wheel behind the spokes.
        disc(b, side * (-hw + 0.03f), rr - 0.012f, 0.01f);

        // Rim: the lip round the tyre's bead, then the barrel facing the axle.
        b.subMesh(Rim);
        revolve(b, oriented({{hw - 0.012f, bead + 0.004f},
                             {hw - 0.003f, rr + 0.002f},
                             {hw - 0.012f, rr - 0.014f},
                             {hw - 0.012f, rr - 0.014f},
                             {hw - 0.04f, rr - 0.016f},
                             {-hw + 0.03f, rr - 0.016f}}));
        const int count = std::clamp(spokes, 3, 12);
        const float hub = 0.24f * rr;
        const float spokeLength = rr - 0.012f - hub * 0.8f;
        const float spokeWidth = std::clamp(2.0f * kPi * rr / static_cast<float>(count) * 0.28f, 0.025f, 0.09f);
        for (int i = 0; i < count; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
            const Vec3 e{0, std::cos(a), std::sin(a)};
            const Vec3 center = Vec3{side * (hw - 0.045f), 0, 0} + e * (hub * 0.8f + 0.5f * spokeLength);
            b.setTransform(Mat4::trs(center, Quat::fromToRotation(Vec3::up(), e), Vec3::one()));
            b.box({0.03f, spokeLength, spokeWidth});
        }
        b.setTransform(Mat4::identity());
        disc(b, side * (hw - 0.045f), hub, 0.045f);
        disc(b, side * (hw - 0.03f), 0.4f * hub, 0.04f);

        b.subMesh(BrakeDisc);
        disc(b, side * (hw - 0.14f), 0.84f * rr, 0.026f);

        // A see-through veil just inside the lip, drawn over the spokes when they spin fast.
        b.subMesh(RimBlur);
        disc(b, side * (hw - 0.006f), rr - 0.01f, 0.002f);
        return b.build(leftSide ? "CarWheelLeft" : "CarWheelRight");
    });
}

MeshPtr CarBody::caliperMesh(bool leftSide) const {
    char key[256];
    std::snprintf(key, sizeof key, "caliper %.4f %.4f %.4f %d", wheelRadius, wheelWidth, rimSize, leftSide ? 1 : 0);
    return carmesh::cached(key, [&] {
        const float R = std::max(wheelRadius, 0.1f);
        const float hw = 0.5f * std::clamp(wheelWidth, 0.08f, R * 1.6f);
        const float rr = R * std::clamp(rimSize, 0.4f, 0.85f);
        const float side = leftSide ? -1.0f : 1.0f;
        // Clamped over the disc's edge, behind and above the axle.
        const float a = 125.0f * kDeg2Rad;
        const Vec3 e{0, std::sin(a), std::cos(a)};
        const float size = 0.7f * rr;
        MeshBuilder b;
        b.setTransform(Mat4::trs(Vec3{side * (hw - 0.095f), 0, 0} + e * (0.84f * rr - 0.035f),
                                 Quat::fromToRotation(Vec3::up(), e), Vec3::one()));
        b.roundedBox({0.05f, 0.075f, size}, 0.02f, 2);
        return b.build(leftSide ? "CarCaliperLeft" : "CarCaliperRight");
    });
}

}  // namespace cs
