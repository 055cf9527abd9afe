/*
 * Generates vertices and triangles for primitives and strips, and turns a MeshDesc into a finished
 * mesh. The shapes all go through addVertex, which applies the current transform and colour, and
 * addTriangle, which appends to the current sub-mesh. Each shape first notes how many vertices
 * exist and offsets its indices by that, or uses the indices addVertex returns, so shapes can be
 * combined in one builder. build then hands the arrays over and leaves the builder ready for
 * another mesh.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace cs {

// Negative indices count as 0. Index 2 on an empty builder creates sub-meshes 0, 1 and 2, and
// existing ones keep their triangles.
MeshBuilder& MeshBuilder::subMesh(int index) {
    sub_ = std::max(0, index);
    if (static_cast<int>(mesh_.subMeshes.size()) <= sub_) mesh_.subMeshes.resize(static_cast<size_t>(sub_) + 1);
    return *this;
}

MeshBuilder& MeshBuilder::setTransform(const Mat4& m) {
    transform_ = m;
    // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1),
    // a surface direction (1, -1, 0) becomes (2, -1, 0) and its normal (1, 1, 0) becomes (0.5, 1,
    // 0): their dot product is still 0.
    normalTransform_ = m.inverse().transposed();
    return *this;
}

std::uint32_t MeshBuilder::addVertex(const Vec3& position, const Vec3& normal, const Vec2& uv) {
    if (mesh_.subMeshes.empty()) subMesh(sub_);
    mesh_.positions.push_back(transform_.transformPoint(position));
    Vec3 n = normalTransform_.transformDirection(normal).normalized();
    if (n.sqrMagnitude() == 0.0f) n = Vec3::up();
    mesh_.normals.push_back(n);
    mesh_.uvs.push_back(uv);
    // The colour is stored for every vertex, white included, so the array already matches the
    // positions when the first tinted vertex arrives. The flag only decides whether build keeps
    // the array.
    if (!(color_ == Color::white())) hasColors_ = true;
    mesh_.colors.push_back(color_);
    // Indices count over the whole mesh, not per sub-mesh, so triangles in different sub-meshes
    // can use the same vertex.
    return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
}

void MeshBuilder::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (mesh_.subMeshes.empty()) subMesh(sub_);
    auto& s = mesh_.subMeshes[static_cast<size_t>(sub_)];
    s.push_back(a);
    s.push_back(b);
    s.push_back(c);
}

// The corners must follow one another around the outline, since both triangles share the diagonal
// a to c and take their facing from that order.
void MeshBuilder::addQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
}

void MeshBuilder::face(const Vec3& center, const Vec3& a, const Vec3& b, const Vec2& uvSize) {
    // a and b are half edges with cross(a, b) along the outward normal.
    const Vec3 n = Vec3::cross(a, b).normalized();
    // The corners run along a first and then along b, so the winding agrees with cross(a, b). Each
    // face adds its own four vertices, which keeps the edges of a box hard.
    const std::uint32_t i0 = addVertex(center - a - b, n, {0, 0});
    const std::uint32_t i1 = addVertex(center + a - b, n, {uvSize.x, 0});
    const std::uint32_t i2 = addVertex(center + a + b, n, {uvSize.x, uvSize.y});
    const std::uint32_t i3 = addVertex(center - a + b, n, {0, uvSize.y});
    addQuad(i0, i1, i2, i3);
}

MeshBuilder& MeshBuilder::box(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    const Vec3 X{h.x, 0, 0}, Y{0, h.y, 0}, Z{0, 0, h.z};
    // Opposite sides swap the two half edges to flip the normal: cross(Y, Z) points along +x,
    // cross(Z, Y) along -x.
    face(X, Y, Z, {1, 1});
    face(-X, Z, Y, {1, 1});
    face(Y, Z, X, {1, 1});
    face(-Y, X, Z, {1, 1});
    face(Z, X, Y, {1, 1});
    face(-Z, Y, X, {1, 1});
    return *this;
}

MeshBuilder& MeshBuilder::roundedBox(const Vec3& size, float radius, int segments) {
    const Vec3 h = size * 0.5f;
    // The radius can't exceed the smallest half size, or the inner box would turn inside out. Size
    // (2, 1, 4) with radius 0.2 gives half sizes (1, 0.5, 2) and an inner box of (0.8, 0.3, 1.8).
    // Sizes must not be negative, as std::clamp needs its bounds in order.
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::clamp(segments, 1, 32);
    const Vec3 inner = h - Vec3{r, r, r};
    // Grid coordinates along one axis of half size `half`: `segments` steps across each rounded
    // zone (spaced by angle) and one across the flat middle.
    auto coords = [&](float half) {
        std::vector<float> c;
        const float flat = half - r;
        // For half size 1, radius 0.2 and 2 segments this yields -1, -0.941, -0.8, and the next
        // loop mirrors it with 0.8, 0.941, 1.
        for (int i = 0; i <= segments; ++i) c.push_back(-flat - r * std::cos(i * 0.5f * kPi / segments));
        for (int i = segments; i >= 0; --i) c.push_back(flat + r * std::cos(i * 0.5f * kPi / segments));
        // Drops repeated coordinates that would make zero-width quads: the two middle ones meet
        // when the radius equals the half size, and with radius 0 only the two ends remain.
        c.erase(std::unique(c.begin(), c.end(), [](float a, float b) { return std::fabs(a - b) < 1e-6f; }), c.end());
        return c;
    };
    const std::vector<float> cx = coords(h.x), cy = coords(h.y), cz = coords(h.z);
    // One face per axis and sign; (u axis, v axis) chosen so that cross(u, v) is the outward normal.
    struct Face { int n; float sign; int u; int v; };
    const Face faces[6] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    const std::vector<float>* axes[3] = {&cx, &cy, &cz};
    for (const Face& f : faces) {
        const std::vector<float>& cu = *axes[f.u];
        const std::vector<float>& cv = *axes[f.v];
        const std::uint32_t base = static_cast<std::uint32_t>(mesh_.positions.size());
        for (float v : cv)
            for (float u : cu) {
                Vec3 p;
                p[f.n] = f.sign * h[f.n];
                p[f.u] = u;
                p[f.v] = v;
                // The nearest point of the inner box; the way from it to p is the normal, and the
                // vertex sits r along it. With half sizes (1, 0.5, 2) and r 0.2, the edge point
                // (1, 0.5, 0) has core (0.8, 0.3, 0), normal (0.707, 0.707, 0) and ends at (0.941,
                // 0.441, 0).
                const Vec3 core = Vec3::max(Vec3::min(p, inner), -inner);
                Vec3 n = (p - core).normalized();
                // With radius 0 the inner box is the whole box, so p equals core and the normal
                // has to come from the face.
                if (n.sqrMagnitude() == 0.0f) {
                    n = Vec3::zero();
                    n[f.n] = f.sign;
                }
                const Vec3 pos = r > 0 ? core + n * r : p;
                // Planar texture coordinates on each face, 0..1 across it.
                const Vec2 uv{(pos[f.u] + h[f.u]) / size[f.u], (pos[f.v] + h[f.v]) / size[f.v]};
                addVertex(pos, n, uv);
            }
        const std::uint32_t nu = static_cast<std::uint32_t>(cu.size());
        for (std::uint32_t j = 0; j + 1 < cv.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < nu; ++i) {
                // Vertices are stored in rows of nu along u, so a + nu is the same u one step
                // further along v.
                const std::uint32_t a = base + j * nu + i;
                addQuad(a, a + 1, a + nu + 1, a + nu);
            }
    }
    return *this;
}

MeshBuilder& MeshBuilder::cylinder(float radius, float height, int segments, int capSubMesh) {
    segments = std::clamp(segments, 3, 256);
    const float hh = height * 0.5f;
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.positions.size());
    // One column more than there are segments: the last lies on the first but has u = 1 instead of
    // 0, so the texture doesn't run backwards across the closing quad. 24 segments give 25
    // columns.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * i / segments;
        const Vec3 n{std::cos(a), 0, std::sin(a)};
        addVertex(n * radius + Vec3{0, -hh, 0}, n, {static_cast<float>(i) / segments, 0});
        addVertex(n * radius + Vec3{0, hh, 0}, n, {static_cast<float>(i) / segments, 1});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = base + 2 * i;
        addQuad(a, a + 1, a + 3, a + 2);
    }
    // Remembered so that geometry added after the cylinder returns to the caller's sub-mesh even
    // when the caps went elsewhere.
    const int side = sub_;
    if (capSubMesh >= 0) subMesh(capSubMesh);
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? hh : -hh;
        const Vec3 n{0, cap == 0 ? 1.0f : -1.0f, 0};
        // The caps get their own vertices because their normals point along y while those of the
        // side point outwards; sharing them would smooth the rim.
        const std::uint32_t c = addVertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * i / segments;
            // The bottom cap mirrors u so its texture reads the right way round from outside.
            const float u = 0.5f + 0.5f * std::cos(a) * (cap == 0 ? 1.0f : -1.0f);
            addVertex({std::cos(a) * radius, y, std::sin(a) * radius}, n, {u, 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            const std::uint32_t p = c + 1 + i;
            // Growing angles turn from +x towards +z, which winds downwards, so the top cap takes
            // its rim points in reverse.
            if (cap == 0) addTriangle(c, p + 1, p);
            else addTriangle(c, p, p + 1);
        }
    }
    subMesh(side);
    return *this;
}

MeshBuilder& MeshBuilder::sphere(float radius, int segments) {
    segments = std::clamp(segments, 3, 128);
    // Twice as many sectors as rings gives equal angular steps, as sectors span 360 degrees and
    // rings 180: 16 segments make steps of 11.25 degrees both ways.
    const int rings = segments, sectors = segments * 2;
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * r / rings;  // 0 at the top
        for (int s = 0; s <= sectors; ++s) {
            const float theta = 2.0f * kPi * s / sectors;
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            addVertex(n * radius, n, {static_cast<float>(s) / sectors, 1.0f - static_cast<float>(r) / rings});
        }
    }
    const std::uint32_t stride = sectors + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const std::uint32_t a = base + r * stride + s;
            // Rows at the poles hold a vertex per sector, all at one point, so one triangle of
            // each quad there has practically no area and the other closes the sphere.
            addQuad(a, a + 1, a + stride + 1, a + stride);
        }
    return *this;
}

MeshBuilder& MeshBuilder::plane(const Vec2& size, const Vec2& uvScale, int subdivisions) {
    subdivisions = std::clamp(subdivisions, 1, 512);
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.positions.size());
    const int n = subdivisions + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float u = static_cast<float>(i) / subdivisions, v = static_cast<float>(j) / subdivisions;
            // Centred on the origin, with size.y measured along z. Size (10, 4) and uvScale (5, 2)
            // put the corner u = 1, v = 0 at (5, 0, -2) with texture coordinates (5, 0).
            addVertex({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vec3::up(), {u * uvScale.x, v * uvScale.y});
        }
    for (int j = 0; j < subdivisions; ++j)
        for (int i = 0; i < subdivisions; ++i) {
            const std::uint32_t a = base + j * n + i;
            // Facing +y: cross(+z, +x) is up, so go from a along z first.
            addQuad(a, a + n, a + n + 1, a + 1);
        }
    return *this;
}

MeshBuilder& MeshBuilder::ribbon(const std::vector<Vec3>& points, float width, const Vec3& up, float uvLength) {
    // A single point has no direction, so nothing is added.
    if (points.size() < 2) return *this;
    const std::uint32_t base = static_cast<std::uint32_t>(mesh_.positions.size());
    float along = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 next = points[std::min(i + 1, points.size() - 1)];
        const Vec3 prev = points[i == 0 ? 0 : i - 1];
        // Inner points take the direction between their two neighbours, which turns the strip
        // evenly through a bend; the end points use their only segment.
        const Vec3 tangent = (next - prev).normalized();
        // Points to the side where u is 1: for up = y and a path along +z it is +x. The path must
        // not run parallel to up, as the cross product then gives no direction.
        const Vec3 side = Vec3::cross(up, tangent).normalized() * (width * 0.5f);
        if (i > 0) along += Vec3::distance(points[i], points[i - 1]);
        // Points 5 apart with uvLength 10 get v = 0, 0.5, 1. A uvLength of 0 or less keeps v at 0.
        const float v = uvLength > 0 ? along / uvLength : 0;
        addVertex(points[i] - side, up, {0, v});
        addVertex(points[i] + side, up, {1, v});
    }
    for (std::uint32_t i = 0; i + 1 < points.size(); ++i) {
        const std::uint32_t a = base + 2 * i;
        // left(i), left(i+1), right(i+1): cross(tangent, side) is up.
        addQuad(a, a + 2, a + 3, a + 1);
    }
    return *this;
}

MeshPtr MeshBuilder::build(std::string name) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->positions = std::move(mesh_.positions);
    m->normals = std::move(mesh_.normals);
    m->uvs = std::move(mesh_.uvs);
    if (hasColors_) m->colors = std::move(mesh_.colors);
    m->subMeshes = std::move(mesh_.subMeshes);
    // Even a mesh without geometry leaves with one sub-mesh.
    if (m->subMeshes.empty()) m->subMeshes.resize(1);
    // Has to follow the moves, since the bounds are computed from the positions now in m.
    m->markChanged();
    // Clears what the moves left behind, including an all-white colour array that was not handed
    // over. The transform and the current colour stay set for the next mesh.
    mesh_ = Mesh();
    hasColors_ = false;
    sub_ = 0;
    return m;
}

void MeshDesc::describe(Fields<MeshDesc>& f) {
    f.add("primitive", &MeshDesc::primitive);
    f.add("size", &MeshDesc::size);
    f.add("radius", &MeshDesc::radius);
    f.add("height", &MeshDesc::height);
    f.add("segments", &MeshDesc::segments);
    f.add("uvScale", &MeshDesc::uvScale);
    f.add("capSubMesh", &MeshDesc::capSubMesh);
}

MeshPtr buildMesh(const MeshDesc& d, std::string* problem) {
    auto fail = [&](const std::string& p) -> MeshPtr {
        if (problem) *problem = p;
        return nullptr;
    };
    // NaN fails both comparisons, so it is rejected along with zero, negative and huge values.
    auto positive = [](float v) { return v > 0 && v < 1e5f; };
    // Checked for every primitive, even box and plane, which don't use it. Shapes then apply their
    // own limits: 200 stays 200 for a cylinder but becomes 128 for a sphere and 32 for a rounded
    // box.
    if (d.segments < 1 || d.segments > 256) return fail("segments must be 1 to 256, got " + std::to_string(d.segments));
    MeshBuilder b;
    if (d.primitive == "box" || d.primitive == "roundedBox") {
        if (!positive(d.size.x) || !positive(d.size.y) || !positive(d.size.z)) return fail("a box needs a positive size");
        if (d.primitive == "box") b.box(d.size);
        else b.roundedBox(d.size, d.radius, std::min(d.segments, 32));
    } else if (d.primitive == "cylinder") {
        if (!positive(d.radius) || !positive(d.height)) return fail("a cylinder needs a positive radius and height");
        b.cylinder(d.radius, d.height, std::max(3, d.segments), d.capSubMesh);
    } else if (d.primitive == "sphere") {
        if (!positive(d.radius)) return fail("a sphere needs a positive radius");
        b.sphere(d.radius, std::max(3, d.segments));
    } else if (d.primitive == "plane") {
        if (!positive(d.size.x) || !positive(d.size.z)) return fail("a plane needs a positive size in x and z");
        b.plane({d.size.x, d.size.z}, d.uvScale, 1);
    } else {
        return fail("unknown primitive \"" + d.primitive + "\" (box, roundedBox, cylinder, sphere, plane)");
    }
    return b.build(d.primitive);
}

}  // namespace cs
