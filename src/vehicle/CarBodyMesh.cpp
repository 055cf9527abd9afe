// The body mesh of CarBody: a lower body lofted through cross-sections along the car (sills raised
// into wheel arches, rounded shoulders, rounded nose and tail), a glass house lofted on top with
// painted roof and pillars laid over the glass, a dark interior shell behind the glass, and the
// trim, lamps and extras placed on the surfaces found from the same sections.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "core/render/MeshBuilder.h"
#include "vehicle/CarBody.h"
#include "vehicle/CarMeshCache.h"

namespace cs {

namespace {

constexpr float kArchGap = 0.045f;     // m between a tyre and its arch
constexpr float kPatchLift = 0.006f;   // paint laid over glass sits this far outside it, m
constexpr float kStationStep = 0.05f;  // m between cross-sections of the lower body
constexpr float kCabinStep = 0.04f;

float sq(float v) { return v * v; }

// A grid of points: rings (cross-sections) along z, each with the same number of points, ordered
// around the section so that cross(forward, along the ring) points out of the surface.
struct Grid {
    std::vector<std::vector<Vec3>> p;
    std::vector<std::vector<Vec3>> n;
    std::vector<std::vector<float>> u;
    std::vector<float> v;

    void computeNormals() {
        const size_t rings = p.size();
        // A section flattened into a line (the foot of a windscreen) has no direction around it
        // of its own: it takes its neighbour's.
        auto flat = [&](size_t i) {
            float lo = p[i].front().y, hi = lo;
            for (const Vec3& q : p[i]) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
            return hi - lo < 0.005f;
        };
        n.assign(rings, {});
        for (size_t i = 0; i < rings; ++i) {
            const size_t count = p[i].size();
            n[i].resize(count);
            const size_t i0 = i == 0 ? 0 : i - 1, i1 = std::min(i + 1, rings - 1);
            size_t shape = i;
            if (flat(i)) shape = (i == 0 || (i1 != i && !flat(i1))) ? i1 : i0;
            for (size_t j = 0; j < count; ++j) {
                const size_t j0 = j == 0 ? 0 : j - 1, j1 = std::min(j + 1, count - 1);
                const Vec3 along = p[shape][j1] - p[shape][j0];
                Vec3 forward = p[i1][j] - p[i0][j];
                if (forward.sqrMagnitude() < 1e-10f) forward = Vec3::forward();
                n[i][j] = Vec3::cross(forward, along).normalized();
            }
        }
    }

    // Stations i0..i1 and ring points j0..j1, pushed `lift` along the normals.
    void emit(MeshBuilder& b, size_t i0, size_t i1, size_t j0, size_t j1, float lift = 0) const {
        if (i1 <= i0 || j1 <= j0) return;
        std::vector<std::uint32_t> index((i1 - i0 + 1) * (j1 - j0 + 1));
        const size_t width = j1 - j0 + 1;
        for (size_t i = i0; i <= i1; ++i)
            for (size_t j = j0; j <= j1; ++j)
                index[(i - i0) * width + (j - j0)] = b.addVertex(p[i][j] + n[i][j] * lift, n[i][j], {u[i][j], v[i]});
        for (size_t i = 0; i + 1 < i1 - i0 + 1; ++i)
            for (size_t j = 0; j + 1 < width; ++j) {
                const std::uint32_t a = index[i * width + j], bb = index[i * width + j + 1];
                const std::uint32_t c = index[(i + 1) * width + j + 1], d = index[(i + 1) * width + j];
                b.addQuad(a, d, c, bb);
            }
    }
    void emitAll(MeshBuilder& b, float lift = 0) const { emit(b, 0, p.size() - 1, 0, p.front().size() - 1, lift); }
};

// Closes the end of a lofted tube with a flat fan; `normal` is the outward direction.
void cap(MeshBuilder& b, const std::vector<Vec3>& ring, const Vec3& normal) {
    Vec3 center{};
    for (const Vec3& q : ring) center += q;
    center /= static_cast<float>(ring.size());
    const std::uint32_t c = b.addVertex(center, normal, {0.5f, 0.5f});
    std::vector<std::uint32_t> idx;
    for (const Vec3& q : ring) idx.push_back(b.addVertex(q, normal, {0.5f, 0.5f}));
    for (size_t k = 0; k + 1 < idx.size(); ++k) {
        const Vec3 g = Vec3::cross(ring[k] - center, ring[k + 1] - center);
        if (Vec3::dot(g, normal) >= 0) b.addTriangle(c, idx[k], idx[k + 1]);
        else b.addTriangle(c, idx[k + 1], idx[k]);
    }
}

// Mirrors a right half (from the top centre down to the bottom) into a whole ring ordered
// bottom-left, over the top, down to bottom-right; u runs 0..1 with 0.5 on the top centre line
// and one unit per `perimeter` metres of surface, so liveries keep their size on every section.
void ring(const std::vector<Vec2>& half, float z, float perimeter, std::vector<Vec3>& points, std::vector<float>& us) {
    std::vector<float> s(half.size(), 0.0f);
    for (size_t k = 1; k < half.size(); ++k) s[k] = s[k - 1] + (half[k] - half[k - 1]).magnitude();
    points.clear();
    us.clear();
    for (size_t k = half.size(); k-- > 0;) {
        points.push_back({-half[k].x, half[k].y, z});
        us.push_back(0.5f - s[k] / perimeter);
    }
    for (size_t k = 1; k < half.size(); ++k) {
        points.push_back({half[k].x, half[k].y, z});
        us.push_back(0.5f + s[k] / perimeter);
    }
}

bool insideSection(const std::vector<Vec3>& r, float x, float y) {
    bool in = false;
    for (size_t a = 0, b = r.size() - 1; a < r.size(); b = a++) {
        if ((r[a].y > y) != (r[b].y > y)) {
            const float cx = r[b].x + (y - r[b].y) * (r[a].x - r[b].x) / (r[a].y - r[b].y);
            if (x < cx) in = !in;
        }
    }
    return in;
}

struct Station {
    float z, hw, bottom, top;
};

class BodyBuilder {
public:
    explicit BodyBuilder(const CarBody& c) : c_(c), s_(c.cabinStations()) {
        front_ = 0.5f * c.length;
        rear_ = -0.5f * c.length;
        archR_ = c.wheelRadius + kArchGap;
        perimeter_ = 2.0f * (c.width + std::max(c.beltHeight - c.groundClearance, 0.3f));
    }

    MeshPtr build() {
        lowerBody();
        cabin();
        archLiners();
        lampsAndTrim();
        extras();
        return b_.build("CarBody");
    }

    // Where the lamps and pipes are, without building the rest of the body: a little ahead of the
    // lamp glass, so a flare seen at an angle is not hidden by the lamp that carries it.
    CarBody::Mounts mounts() {
        lowerBody();
        CarBody::Mounts m;
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            m.headLights[i] = headLamp(side) + Vec3{0, 0, 0.09f};
            m.tailLights[i] = tailLamp(side) - Vec3{0, 0, 0.09f};
        }
        for (int i = 0; i < std::min(c_.exhausts, 2); ++i) m.exhausts.push_back(exhaustPipe(i) - Vec3{0, 0, 0.09f});
        return m;
    }

private:
    // The lower body's right half-section at a station: flat-ish top with a slight crown, rounded
    // shoulder, upright side, sill tucked in, rounded bottom edge.
    std::vector<Vec2> lowerHalf(const Station& st) const {
        const float h = st.top - st.bottom, hw = st.hw;
        const float rt = std::min({c_.cornerRadius, 0.45f * h, 0.45f * hw});
        const float rb = std::min({0.05f, 0.3f * h, 0.3f * hw});
        const float tuck = std::min(0.025f, 0.1f * hw);
        const float crown = std::min(0.025f, 0.1f * h);
        const Vec2 shoulder{hw - rt, st.top - rt}, sill{hw - tuck - rb, st.bottom + rb};
        auto arc = [](const Vec2& o, float r, float deg) { return o + Vec2{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)} * r; };
        return {{0, st.top + crown},
                {0.45f * (hw - rt), st.top + 0.8f * crown},
                arc(shoulder, rt, 90),
                arc(shoulder, rt, 60),
                arc(shoulder, rt, 30),
                arc(shoulder, rt, 0),
                {hw, 0.5f * (st.top - rt + st.bottom + rb)},
                arc(sill, rb, 0),
                arc(sill, rb, -45),
                arc(sill, rb, -90),
                {0.5f * (hw - tuck - rb), st.bottom},
                {0, st.bottom}};
    }

    Station stationAt(float z, float bottom) const {
        Station st{z, c_.halfWidthAt(z), bottom, c_.deckHeight(z)};
        // Nose and tail round off in plan and in profile over the last `endRounding` metres.
        const float e = std::max(c_.endRounding, 0.05f);
        const float d = std::min((front_ - z) / e, (z - rear_) / e);
        if (d < 1.0f) {
            const float k = std::sqrt(std::max(0.0f, 1.0f - sq(1.0f - std::max(d, 0.0f))));
            const float h = st.top - st.bottom;
            st.hw *= 0.62f + 0.38f * k;
            st.top -= (1.0f - k) * 0.3f * h;
            st.bottom += (1.0f - k) * 0.2f * h;
        }
        st.bottom = std::min(st.bottom, st.top - 0.05f);
        return st;
    }

    void lowerBody() {
        // Stations every few centimetres, and two at each arch edge (outside and inside the arch)
        // so the arch's ends are upright.
        const float fz = c_.wheelCenter(CarBody::FrontLeft).z, rz = c_.wheelCenter(CarBody::RearLeft).z;
        std::vector<float> edges = {rz - archR_, rz + archR_, fz - archR_, fz + archR_};
        const int n = std::max(40, static_cast<int>(std::ceil(c_.length / kStationStep)));
        std::vector<std::pair<float, float>> zs;  // z and underside
        for (int i = 0; i <= n; ++i) {
            const float z = rear_ + c_.length * static_cast<float>(i) / static_cast<float>(n);
            bool nearEdge = false;
            for (float e : edges) nearEdge = nearEdge || std::fabs(z - e) < 0.012f;
            if (!nearEdge) zs.push_back({z, c_.underside(z)});
        }
        for (float axle : {rz, fz}) {
            const float outside = c_.underside(axle - archR_ - 0.001f);
            zs.push_back({axle - archR_, outside});
            zs.push_back({axle - archR_ + 1e-4f, c_.wheelRadius});
            zs.push_back({axle + archR_ - 1e-4f, c_.wheelRadius});
            zs.push_back({axle + archR_, c_.underside(axle + archR_ + 0.001f)});
        }
        std::stable_sort(zs.begin(), zs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        Grid g;
        for (const auto& [z, bottom] : zs) {
            if (z < rear_ - 1e-4f || z > front_ + 1e-4f) continue;
            const Station st = stationAt(std::clamp(z, rear_, front_), bottom);
            g.p.emplace_back();
            g.u.emplace_back();
            ring(lowerHalf(st), st.z, perimeter_, g.p.back(), g.u.back());
            g.v.push_back((st.z - rear_) / c_.length);
        }
        lowerRings_ = g.p;
        g.computeNormals();
        b_.subMesh(CarBody::Paint);
        g.emitAll(b_);
        cap(b_, g.p.front(), Vec3::back());
        cap(b_, g.p.back(), Vec3::forward());
    }

    // The glass house's right half-section at z: roof with a crown, rounded roof edge, side glass
    // leaning in towards the roof (tumblehome).
    // `inset` shrinks the section inside the glass (the interior).
    std::vector<Vec2> cabinHalf(float z, float inset = 0) const {
        const float bottom = c_.deckHeight(z) - 0.03f;
        const float top = std::max(c_.roofAt(z) - inset, bottom);
        const float bw = std::min(c_.halfWidthAt(z), 0.5f * c_.width) - 0.06f - inset;
        const float tw = std::min(0.5f * c_.width * c_.roofWidth - inset, bw);
        const float h = top - bottom;
        const float r = std::min({0.11f, 0.45f * h, 0.45f * tw});
        const float crown = std::min(0.016f, 0.2f * h);
        const Vec2 o{tw - r, top - crown - r};
        auto arc = [&](float deg) { return o + Vec2{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)} * r; };
        const Vec2 edge = arc(0), foot{bw, bottom};
        return {{0, top}, {0.5f * (tw - r), top - 0.5f * crown}, arc(90), arc(60), arc(30), edge,
                (edge + foot) * 0.5f + Vec2{0.006f, 0}, foot};
    }

    Grid cabinGrid(float z0, float z1, float inset = 0) const {
        Grid g;
        const int n = std::max(2, static_cast<int>(std::ceil((z1 - z0) / kCabinStep)));
        for (int i = 0; i <= n; ++i) {
            const float z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(n);
            g.p.emplace_back();
            g.u.emplace_back();
            ring(cabinHalf(z, inset), z, perimeter_, g.p.back(), g.u.back());
            g.v.push_back((z - rear_) / c_.length);
        }
        g.computeNormals();
        return g;
    }

    void cabin() {
        const CarBody::CabinStations s = s_;
        // Ring indices of the half-section points: left point k is 7 − k, right point k is 7 + k.
        auto sides = [&](const Grid& g, size_t k0, size_t k1, float lift) {
            g.emit(b_, 0, g.p.size() - 1, 7 - k1, 7 - k0, lift);
            g.emit(b_, 0, g.p.size() - 1, 7 + k0, 7 + k1, lift);
        };
        const Grid glassHouse = cabinGrid(s.glassFoot, s.screenFoot);
        b_.subMesh(CarBody::Windows);
        glassHouse.emitAll(b_);
        // The interior: a dark shell just inside the glass, so the windows read as tinted glass
        // over a cabin rather than a view through the car.
        if (c_.interiorShell) {
            b_.subMesh(CarBody::Trim);
            cabinGrid(s.glassFoot, s.screenFoot, 0.05f).emitAll(b_);
        }

        b_.subMesh(CarBody::Paint);
        const Grid roof = cabinGrid(s.roofRear, s.roofFront);
        roof.emit(b_, 0, roof.p.size() - 1, 3, 11, kPatchLift);
        sides(cabinGrid(s.roofFront, s.screenFoot), 3, 5, kPatchLift);  // A pillars
        sides(cabinGrid(s.glassFoot, s.roofRear), 3, 5, kPatchLift);    // rear pillars along the back glass
        const float cEnd = std::clamp(s.roofRear + c_.cPillar, s.roofRear, s.roofFront - 0.1f);
        if (cEnd > s.glassFoot + 0.02f) sides(cabinGrid(s.glassFoot, cEnd), 4, 7, kPatchLift);
        if (c_.bPillar) {
            const float zb = 0.5f * (s.roofRear + s.roofFront) + 0.05f;
            sides(cabinGrid(zb - 0.045f, zb + 0.045f), 4, 7, kPatchLift);
        }
    }

    // Dark half-cylinders over each wheel, hiding the painted underside of the arch.
    void archLiners() {
        b_.subMesh(CarBody::Trim);
        const int steps = 16;
        for (int slot : {CarBody::FrontLeft, CarBody::RearLeft}) {
            const Vec3 w = c_.wheelCenter(slot);
            const float r = archR_ - 0.006f;
            const float x = c_.halfWidthAt(w.z) - 0.03f;
            std::vector<std::uint32_t> a, bb;
            for (int i = 0; i <= steps; ++i) {
                const float t = kPi * static_cast<float>(i) / steps;  // 0 ahead of the axle, π behind
                const Vec3 radial{0, std::sin(t), std::cos(t)};
                const Vec3 inward = -radial;
                a.push_back(b_.addVertex(Vec3{-x, w.y, w.z} + radial * r, inward, {0, 0}));
                bb.push_back(b_.addVertex(Vec3{x, w.y, w.z} + radial * r, inward, {0, 0}));
            }
            for (int i = 0; i < steps; ++i) b_.addQuad(a[i], a[i + 1], bb[i + 1], bb[i]);
        }
    }

    // The lower body's surface along z at (x, y): the first section from the front (or the rear)
    // that contains the point.
    float surfaceZ(float x, float y, bool fromFront) const {
        const size_t n = lowerRings_.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = fromFront ? n - 1 - k : k;
            if (insideSection(lowerRings_[i], x, y)) return lowerRings_[i].front().z;
        }
        return fromFront ? front_ : rear_;
    }

    // Lamps stand a few centimetres proud of the nose and tail, near their outer corners; the
    // centre of the left (side −1) or right (+1) lamp.
    Vec3 headLamp(float side) const {
        const Station nose = stationAt(front_ - 0.02f, c_.underside(front_ - 0.02f));
        const float y = std::max(nose.top - 0.07f, nose.bottom + 0.16f);
        const float x = side * std::min(0.3f * c_.width, nose.hw + 0.1f);
        return {x, y, surfaceZ(x, y, true) - 0.01f};
    }
    Vec3 tailLamp(float side) const {
        const Station tail = stationAt(rear_ + 0.02f, c_.underside(rear_ + 0.02f));
        const float y = std::max(tail.top - 0.08f, tail.bottom + 0.2f);
        const float x = side * std::min(0.3f * c_.width, tail.hw + 0.05f);
        return {x, y, surfaceZ(x, y, false) + 0.01f};
    }
    // The base of tail pipe i (0 left, 1 right; a single pipe sits on the right).
    Vec3 exhaustPipe(int i) const {
        const float y = c_.groundClearance + 0.1f;
        const float x = (c_.exhausts == 1 || i == 1 ? 0.34f : -0.34f) * c_.width;
        return {x, y, surfaceZ(x, y + 0.04f, false)};
    }

    void place(int sub, const Vec3& center, const Vec3& size, float radius, int segments = 2) {
        b_.subMesh(sub);
        b_.setTransform(Mat4::translation(center));
        if (radius > 0) b_.roundedBox(size, radius, segments);
        else b_.box(size);
        b_.setTransform(Mat4::identity());
    }

    void lampsAndTrim() {
        const float W = c_.width;
        const float fz = c_.wheelCenter(CarBody::FrontLeft).z, rz = c_.wheelCenter(CarBody::RearLeft).z;
        const Station nose = stationAt(front_ - 0.02f, c_.underside(front_ - 0.02f));
        const Station tail = stationAt(rear_ + 0.02f, c_.underside(rear_ + 0.02f));
        const float lampY = headLamp(1).y;
        for (float side : {-1.0f, 1.0f})
            place(CarBody::HeadLights, headLamp(side), {0.24f * W, 0.085f, 0.1f}, 0.035f);
        const float tailY = tailLamp(1).y;
        for (float side : {-1.0f, 1.0f})
            place(CarBody::BrakeLights, tailLamp(side), {0.3f * W, 0.09f, 0.1f}, 0.035f);
        // Number plate between the tail lights (lit by the same lamp material as the head lights).
        const float plateY = tailY - 0.17f;
        if (plateY > tail.bottom + 0.08f)
            place(CarBody::HeadLights, {0, plateY, surfaceZ(0, plateY, false) + 0.012f}, {0.36f, 0.1f, 0.03f}, 0.01f);

        // Grille, front lip, diffuser, skirts.
        const float grilleY = std::max(lampY - 0.15f, nose.bottom + 0.08f);
        place(CarBody::Trim, {0, grilleY, surfaceZ(0, grilleY, true) - 0.03f}, {0.38f * W, 0.11f, 0.1f}, 0.025f);
        const float lipY = c_.groundClearance + 0.07f;
        const float lipZ = surfaceZ(0, lipY + 0.06f, true);
        const float lipHalf = c_.halfWidthAt(lipZ) * 0.82f;
        place(CarBody::Trim, {0, lipY, lipZ - 0.06f}, {2.0f * lipHalf, 0.035f, 0.16f}, 0.0f);
        place(CarBody::Trim, {0, lipY + 0.01f, surfaceZ(0, lipY + 0.08f, false) + 0.06f}, {0.5f * W, 0.08f, 0.16f}, 0.0f);
        const float skirtFrom = rz + archR_ + 0.03f, skirtTo = fz - archR_ - 0.03f;
        if (skirtTo > skirtFrom)
            for (float side : {-1.0f, 1.0f}) {
                const float mid = 0.5f * (skirtFrom + skirtTo);
                const float x = side * (c_.halfWidthAt(mid) - 0.015f);
                place(CarBody::Trim, {x, c_.groundClearance + 0.035f, mid}, {0.04f, 0.07f, skirtTo - skirtFrom}, 0.0f);
            }
        // Tail pipes, outboard of the diffuser.
        if (c_.exhausts > 0) {
            b_.subMesh(CarBody::Trim);
            for (int i = 0; i < std::min(c_.exhausts, 2); ++i) {
                b_.setTransform(Mat4::trs(exhaustPipe(i), Quat::fromToRotation(Vec3::up(), Vec3::forward()), Vec3::one()));
                b_.cylinder(0.045f, 0.18f, 14);
            }
            b_.setTransform(Mat4::identity());
        }
        // Door mirrors on the shoulders just behind the foot of the windscreen.
        const float mz = s_.screenFoot - 0.18f;
        const float my = c_.deckHeight(mz) + 0.07f;
        for (float side : {-1.0f, 1.0f}) {
            const float x = side * (std::min(c_.halfWidthAt(mz), 0.5f * W) - 0.05f);
            place(CarBody::Paint, {x, my, mz}, {0.15f, 0.08f, 0.09f}, 0.03f);
        }
    }

    void extras() {
        const float W = c_.width;
        if (c_.spoiler > 0) {
            const float z = rear_ + 0.24f;
            const float deck = stationAt(z, c_.underside(z)).top;
            const float y = deck + c_.spoiler;
            place(CarBody::Paint, {0, y, z}, {0.86f * W, 0.035f, 0.3f}, 0.015f);
            for (float side : {-1.0f, 1.0f}) {
                place(CarBody::Paint, {side * 0.43f * W, y - 0.03f, z}, {0.02f, 0.12f, 0.32f}, 0.0f);
                place(CarBody::Trim, {side * 0.27f * W, deck + 0.5f * c_.spoiler, z + 0.02f}, {0.04f, c_.spoiler, 0.1f}, 0.0f);
            }
        }
        if (c_.hoodScoop) {
            const float z = s_.screenFoot + 0.45f * (front_ - s_.screenFoot);
            const float y = c_.deckHeight(z) + 0.025f;
            place(CarBody::Paint, {0, y, z}, {0.5f, 0.09f, 0.55f}, 0.03f);
            place(CarBody::Trim, {0, y + 0.005f, z + 0.276f}, {0.4f, 0.05f, 0.012f}, 0.0f);
        }
        if (c_.bedLength > 0) {
            // The load bed: a dark floor inside the bed walls, from the cab's back to the tailgate.
            const float z1 = s_.glassFoot - 0.05f;
            const float z0 = std::max(z1 - c_.bedLength, rear_ + 0.08f);
            if (z1 > z0) {
                const float mid = 0.5f * (z0 + z1);
                const float y = c_.deckHeight(mid) + 0.012f;
                place(CarBody::Trim, {0, y, mid}, {2.0f * (c_.halfWidthAt(mid) - 0.09f), 0.02f, z1 - z0}, 0.0f);
            }
        }
    }

    const CarBody& c_;
    CarBody::CabinStations s_;
    float front_, rear_, archR_, perimeter_;
    MeshBuilder b_;
    std::vector<std::vector<Vec3>> lowerRings_;
};

}  // namespace

MeshPtr CarBody::bodyMesh() const {
    char key[1024];
    std::snprintf(key, sizeof key,
                  "body %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %d %.4f "
                  "%d %.4f %d %.4f %.4f %.4f %.4f %.4f %.4f %d",
                  length, width, roofHeight, groundClearance, beltHeight, beltRise, noseHeight, tailHeight, hoodLength,
                  windscreenRake, roofLength, rearGlassRake, roofWidth, cornerRadius, endRounding, noseTaper, tailTaper,
                  fenderFlare, cPillar, bPillar ? 1 : 0, spoiler, hoodScoop ? 1 : 0, bedLength, exhausts, wheelbase, axleOffset,
                  trackFront, trackRear, wheelRadius, wheelWidth, interiorShell ? 1 : 0);
    return carmesh::cached(key, [this] { return BodyBuilder(*this).build(); });
}

CarBody::Mounts CarBody::mounts() const { return BodyBuilder(*this).mounts(); }

}  // namespace cs
