// The road surface and the barriers of a generated track.

#include <algorithm>
#include <cmath>

#include "core/foundation/Quat.h"
#include "core/render/MeshBuilder.h"
#include "level/track/TrackGeometry.h"
#include "level/track/TrackRoute.h"

namespace cs {

namespace {

constexpr float kLineDy = 0.012f;      // m; paint floats this far above the asphalt (no z-fighting)
constexpr float kKerbWidth = 1.2f;     // m
constexpr float kKerbPaint = 3.0f;     // m per red or white block
constexpr float kBarrierThick = 0.45f; // m
constexpr float kSkirt = 1.6f;         // m the outer faces reach below the road, hiding the ground edge
constexpr float kTexelMetres = 8.0f;   // m per repeat of the asphalt texture
const Color kKerbWhite{0.93f, 0.93f, 0.9f};
const Color kGroundShade{0.93f, 0.93f, 0.9f};  // the ground's mean tint, so shoulders meet it unseen

Vec3 at(const TrackSample& s, float offset, float dy) { return s.position + s.right * offset + Vec3::up() * dy; }
Vec3 surfaceNormal(const TrackSample& s) { return Vec3::cross(s.forward, s.right).normalized(); }

/// The samples the road is built over, in order; a closed line ends with its first sample again,
/// carrying the full length as its distance so that texture coordinates run on.
std::vector<TrackSample> roadRows(const TrackPath& path, const TrackStyle& style) {
    std::vector<TrackSample> rows;
    if (path.closed()) {
        rows = path.samples();
        TrackSample last = rows.front();
        last.distance = path.length();
        rows.push_back(last);
        return rows;
    }
    const float end = style.roadEnd < 0 ? path.length() : std::min(style.roadEnd, path.length());
    rows.push_back(path.at(style.roadStart));
    for (const TrackSample& s : path.samples())
        if (s.distance > style.roadStart + 0.1f && s.distance < end - 0.1f) rows.push_back(s);
    TrackSample last = path.at(end);
    last.distance = end;
    rows.push_back(last);
    return rows;
}

/// Stretches of the line that get kerbs: the corners, a little longer at each end.
std::vector<std::pair<float, float>> kerbRanges(const TrackPath& path) {
    std::vector<std::pair<float, float>> out;
    for (const Corner& c : findCorners(path))
        if (c.minRadius < 70.0f) out.emplace_back(c.start - 6.0f, c.end + 6.0f);
    return out;
}

bool inRanges(const std::vector<std::pair<float, float>>& ranges, float s, float length, bool closed) {
    for (const auto& [a, b] : ranges) {
        if (s >= a && s <= b) return true;
        if (closed && (s + length >= a && s + length <= b)) return true;
        if (closed && (s - length >= a && s - length <= b)) return true;
    }
    return false;
}

/// An upward strip between lateral offsets a < b over the rows, texture in metres / uvScale.
void strip(MeshBuilder& mb, const std::vector<TrackSample>& rows, float a, float b, float dy, float uvScale, bool worldUv) {
    std::uint32_t prevA = 0, prevB = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TrackSample& s = rows[i];
        const Vec3 pa = at(s, a, dy), pb = at(s, b, dy);
        const Vec3 n = surfaceNormal(s);
        const Vec2 ua = worldUv ? Vec2{pa.x / uvScale, pa.z / uvScale} : Vec2{a / uvScale, s.distance / uvScale};
        const Vec2 ub = worldUv ? Vec2{pb.x / uvScale, pb.z / uvScale} : Vec2{b / uvScale, s.distance / uvScale};
        const std::uint32_t ia = mb.addVertex(pa, n, ua), ib = mb.addVertex(pb, n, ub);
        if (i > 0) mb.addQuad(prevA, ia, ib, prevB);
        prevA = ia;
        prevB = ib;
    }
}

/// A vertical face along the rows at lateral offset `x`, from dy0 up to dy1, facing right (+1) or left (-1).
void wallFace(MeshBuilder& mb, const std::vector<TrackSample>& rows, float x, float dy0, float dy1, float facing) {
    std::uint32_t pb = 0, pt = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TrackSample& s = rows[i];
        const Vec3 n = s.right * facing;
        const std::uint32_t b = mb.addVertex(at(s, x, dy0), n, {s.distance / 2.0f, dy0 / 2.0f});
        const std::uint32_t t = mb.addVertex(at(s, x, dy1), n, {s.distance / 2.0f, dy1 / 2.0f});
        if (i > 0) {
            if (facing > 0) mb.addQuad(pb, pt, t, b);
            else mb.addQuad(pb, b, t, pt);
        }
        pb = b;
        pt = t;
    }
}

/// Collision rows: `offsets` across each row at height dy; consecutive rows joined by quads.
void collisionRows(CollisionMesh& cm, const std::vector<TrackSample>& rows, const std::vector<Vec2>& offsets) {
    const int k = static_cast<int>(offsets.size());
    const int base = static_cast<int>(cm.vertices.size());
    for (const TrackSample& s : rows)
        for (const Vec2& o : offsets) cm.vertices.push_back(at(s, o.x, o.y));
    for (int r = 0; r + 1 < static_cast<int>(rows.size()); ++r)
        for (int j = 0; j + 1 < k; ++j) {
            const int a = base + r * k + j, b = a + 1, c = a + k + 1, d = a + k;
            cm.triangles.insert(cm.triangles.end(), {a, d, c, a, c, b});
        }
}

/// A box placed by `m` into both the render mesh and the collision mesh.
void solidBox(MeshBuilder& mb, CollisionMesh& cm, const Vec3& center, const Quat& rotation, const Vec3& size) {
    mb.setTransform(Mat4::trs(center, rotation, Vec3::one()));
    mb.box(size);
    mb.setTransform(Mat4::identity());
    const Vec3 h = size * 0.5f;
    Vec3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = center + rotation * Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    cm.addQuad(c[0], c[1], c[3], c[2]);
    cm.addQuad(c[4], c[6], c[7], c[5]);
    cm.addQuad(c[0], c[4], c[5], c[1]);
    cm.addQuad(c[2], c[3], c[7], c[6]);
    cm.addQuad(c[0], c[2], c[6], c[4]);
    cm.addQuad(c[1], c[5], c[7], c[3]);
}

/// Where an open line first leaves the lot: the side (0 = -x, 1 = +x, 2 = -z, 3 = +z) and the
/// crossing point.
bool lotExit(const TrackPath& path, const TrackStyle& style, int& side, Vec3& point) {
    const Vec2 half = style.lotSize * 0.5f;
    for (const TrackSample& s : path.samples()) {
        const Vec3 d = s.position - style.lotCenter;
        if (std::fabs(d.x) <= half.x && std::fabs(d.z) <= half.y) continue;
        const float ox = std::fabs(d.x) - half.x, oz = std::fabs(d.z) - half.y;
        side = ox > oz ? (d.x < 0 ? 0 : 1) : (d.z < 0 ? 2 : 3);
        point = s.position;
        return true;
    }
    return false;
}

}  // namespace

void CollisionMesh::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    const int i = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    triangles.insert(triangles.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

MeshWithCollision buildRoad(const TrackPath& path, const TrackStyle& style, const std::vector<Vec2>& grid) {
    MeshWithCollision out;
    MeshBuilder mb;
    mb.subMesh(static_cast<int>(RoadPart::Count) - 1);
    const std::vector<TrackSample> rows = roadRows(path, style);
    const float hw = style.halfWidth(), o = style.barrierOffset();

    mb.subMesh(static_cast<int>(RoadPart::Asphalt));
    strip(mb, rows, -hw, hw, 0.0f, kTexelMetres, false);
    if (style.hasLot()) {
        const Vec2 h = style.lotSize * 0.5f;
        const Vec3 c = style.lotCenter;
        const Vec3 p[4] = {c + Vec3{-h.x, 0, -h.y}, c + Vec3{-h.x, 0, h.y}, c + Vec3{h.x, 0, h.y}, c + Vec3{h.x, 0, -h.y}};
        std::uint32_t idx[4];
        for (int i = 0; i < 4; ++i) idx[i] = mb.addVertex(p[i], Vec3::up(), {p[i].x / kTexelMetres, p[i].z / kTexelMetres});
        mb.addQuad(idx[0], idx[1], idx[2], idx[3]);
        out.collision.addQuad(p[0], p[1], p[2], p[3]);
    }

    // Edge lines, and the lot's bays along its two x sides.
    mb.subMesh(static_cast<int>(RoadPart::Markings));
    strip(mb, rows, -hw + 0.35f, -hw + 0.65f, kLineDy, 1.0f, false);
    strip(mb, rows, hw - 0.65f, hw - 0.35f, kLineDy, 1.0f, false);
    auto paint = [&](const Vec3& center, const Vec3& along, const Vec3& across, float length, float width) {
        const Vec3 a = along * (length * 0.5f), b = across * (width * 0.5f), lift = Vec3::up() * kLineDy;
        const std::uint32_t i0 = mb.addVertex(center - a - b + lift, Vec3::up(), {0, 0});
        const std::uint32_t i1 = mb.addVertex(center + a - b + lift, Vec3::up(), {0, 1});
        const std::uint32_t i2 = mb.addVertex(center + a + b + lift, Vec3::up(), {1, 1});
        const std::uint32_t i3 = mb.addVertex(center - a + b + lift, Vec3::up(), {1, 0});
        mb.addQuad(i0, i1, i2, i3);
    };
    if (style.hasLot()) {
        const Vec2 h = style.lotSize * 0.5f;
        const float bay = 3.0f, depth = 5.5f;
        for (int sideSign = -1; sideSign <= 1; sideSign += 2) {
            const float x = style.lotCenter.x + sideSign * (h.x - depth * 0.5f - 1.0f);
            for (float z = -h.y + 8.0f; z <= h.y - 8.0f + 1e-3f; z += bay)
                paint({x, style.lotCenter.y, style.lotCenter.z + z}, Vec3::right(), Vec3::forward(), depth, 0.15f);
        }
    }
    // Grid boxes: an open box in front of and beside each start position.
    for (const Vec2& g : grid) {
        const TrackSample s = path.at(g.x);
        const Vec3 c = at(s, g.y, 0.0f);
        const Vec3 f{s.forward.x, 0, s.forward.z};
        const Vec3 fwd = f.normalized();
        paint(c + fwd * 2.9f, s.right, fwd, 3.0f, 0.25f);
        paint(c + fwd * 0.6f + s.right * 1.45f, fwd, s.right, 4.8f, 0.2f);
        paint(c + fwd * 0.6f - s.right * 1.45f, fwd, s.right, 4.8f, 0.2f);
    }

    // Start/finish (or exit) line.
    mb.subMesh(static_cast<int>(RoadPart::Checker));
    {
        std::vector<TrackSample> line;
        for (int i = -2; i <= 2; ++i) {
            TrackSample s = path.at(style.finishAt + static_cast<float>(i) * 0.5f);
            s.distance = static_cast<float>(i) * 0.5f;
            line.push_back(s);
        }
        strip(mb, line, -hw, hw, kLineDy, 4.0f, false);
    }

    // Kerbs: red and white blocks on both edges through the corners.
    mb.subMesh(static_cast<int>(RoadPart::Kerbs));
    const auto kerbs = style.kerbs ? kerbRanges(path) : std::vector<std::pair<float, float>>{};
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const TrackSample& s0 = rows[i];
        const TrackSample& s1 = rows[i + 1];
        const float mid = 0.5f * (s0.distance + s1.distance);
        if (!inRanges(kerbs, mid, path.length(), path.closed())) continue;
        mb.setColor(static_cast<int>(std::floor(mid / kKerbPaint)) % 2 == 0 ? style.kerbColor : kKerbWhite);
        for (int side = -1; side <= 1; side += 2) {
            const float a = side < 0 ? -hw - kKerbWidth : hw, b = side < 0 ? -hw : hw + kKerbWidth;
            const float dya = side < 0 ? 0.06f : 0.015f, dyb = side < 0 ? 0.015f : 0.06f;
            const std::uint32_t i0 = mb.addVertex(at(s0, a, dya), surfaceNormal(s0), {0, 0});
            const std::uint32_t i1 = mb.addVertex(at(s1, a, dya), surfaceNormal(s1), {0, 1});
            const std::uint32_t i2 = mb.addVertex(at(s1, b, dyb), surfaceNormal(s1), {1, 1});
            const std::uint32_t i3 = mb.addVertex(at(s0, b, dyb), surfaceNormal(s0), {1, 0});
            mb.addQuad(i0, i1, i2, i3);
        }
    }
    mb.setColor(Color::white());

    // Shoulders up to the barriers, in the ground's material; a skirt where no barrier hides the edge.
    mb.subMesh(static_cast<int>(RoadPart::Shoulders));
    mb.setColor(kGroundShade);
    strip(mb, rows, -o, -hw, 0.0f, 6.0f, true);
    strip(mb, rows, hw, o, 0.0f, 6.0f, true);
    if (style.barrierHeight <= 0) {
        wallFace(mb, rows, o, -kSkirt, 0.0f, 1.0f);
        wallFace(mb, rows, -o, -kSkirt, 0.0f, -1.0f);
    }
    mb.setColor(Color::white());

    collisionRows(out.collision, rows, {{-o, 0}, {-hw, 0}, {hw, 0}, {o, 0}});
    out.mesh = mb.build("Road");
    return out;
}

MeshWithCollision buildBarriers(const TrackPath& path, const TrackStyle& style) {
    MeshWithCollision out;
    MeshBuilder mb;
    if (style.barrierHeight <= 0) {
        out.mesh = mb.build("Barriers");
        return out;
    }
    const std::vector<TrackSample> rows = roadRows(path, style);
    const float o = style.barrierOffset(), h = style.barrierHeight, t = kBarrierThick;
    const auto kerbs = kerbRanges(path);
    const Color concrete = style.barrierColor;
    const Color concreteDark{concrete.r * 0.88f, concrete.g * 0.88f, concrete.b * 0.88f};

    // Panels of 4 m, each with its own vertices so it can take its own colour: red and white
    // through the corners, alternating greys elsewhere.
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const TrackSample& s0 = rows[i];
        const TrackSample& s1 = rows[i + 1];
        const float mid = 0.5f * (s0.distance + s1.distance);
        const int panel = static_cast<int>(std::floor(mid / 4.0f));
        const bool corner = inRanges(kerbs, mid, path.length(), path.closed());
        mb.setColor(corner ? (panel % 2 == 0 ? style.kerbColor : kKerbWhite) : (panel % 2 == 0 ? concrete : concreteDark));
        for (int side = -1; side <= 1; side += 2) {
            const float inner = side * o, outer = side * (o + t);
            const std::vector<TrackSample> pair{s0, s1};
            wallFace(mb, pair, inner, 0.0f, h, static_cast<float>(-side));
            wallFace(mb, pair, outer, -kSkirt, h, static_cast<float>(side));
            if (side < 0) strip(mb, pair, outer, inner, h, 2.0f, false);
            else strip(mb, pair, inner, outer, h, 2.0f, false);
        }
    }
    mb.setColor(Color::white());
    for (int side = -1; side <= 1; side += 2)
        collisionRows(out.collision, rows, {{side * o, 0}, {side * o, h}, {side * (o + t), h}, {side * (o + t), -kSkirt}});

    // An open road ends in walls across it, except where it runs into a lot.
    if (!path.closed()) {
        mb.setColor(style.kerbColor);
        const float end = style.roadEnd < 0 ? path.length() : std::min(style.roadEnd, path.length());
        std::vector<std::pair<float, float>> caps;  // distance, outward sign
        if (!style.hasLot()) caps.emplace_back(style.roadStart, -1.0f);
        caps.emplace_back(end, 1.0f);
        for (const auto& [s, sign] : caps) {
            const TrackSample e = path.at(s);
            const Vec3 flat = Vec3{e.forward.x, 0, e.forward.z}.normalized();
            const Vec3 center = e.position + flat * (sign * t * 0.5f) + Vec3::up() * ((h - kSkirt) * 0.5f);
            solidBox(mb, out.collision, center, Quat::lookRotation(flat), {2 * (o + t), h + kSkirt, t});
        }
        mb.setColor(Color::white());
    }

    // The lot: walls round it with a gap where the road leaves.
    if (style.hasLot()) {
        int gapSide = -1;
        Vec3 gapPoint;
        lotExit(path, style, gapSide, gapPoint);
        const Vec2 half = style.lotSize * 0.5f;
        const Vec3 c = style.lotCenter;
        mb.setColor(concrete);
        for (int side = 0; side < 4; ++side) {
            const bool alongZ = side < 2;  // the -x and +x walls run along z
            const float sign = (side % 2 == 0) ? -1.0f : 1.0f;
            const float span = alongZ ? half.y : half.x;
            const float fixed = (alongZ ? half.x : half.y) + t * 0.5f;
            std::vector<std::pair<float, float>> pieces{{-span - t, span + t}};
            if (side == gapSide) {
                const float g = alongZ ? gapPoint.z - c.z : gapPoint.x - c.x;
                pieces = {{-span - t, g - o}, {g + o, span + t}};
            }
            for (const auto& [a, b] : pieces) {
                if (b - a < 0.1f) continue;
                const float m = 0.5f * (a + b);
                const Vec3 center = alongZ ? c + Vec3{sign * fixed, (h - kSkirt) * 0.5f, m}
                                           : c + Vec3{m, (h - kSkirt) * 0.5f, sign * fixed};
                const Vec3 size = alongZ ? Vec3{t, h + kSkirt, b - a} : Vec3{b - a, h + kSkirt, t};
                solidBox(mb, out.collision, center, Quat::identity(), size);
            }
        }
        mb.setColor(Color::white());
    }
    out.mesh = mb.build("Barriers");
    return out;
}

}  // namespace cs
