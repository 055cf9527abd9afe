// The scenery sets that give each track its own surroundings, and the street lamps. Everything
// goes into the one scenery mesh (a sub-mesh per material), so a set costs triangles, never draw
// calls.

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/track/SceneryShapes.h"

namespace cs {

namespace scenery {

namespace {

/// Distance from a point to the centre line, uncapped (the terrain's own stops at its band).
class LineDistance {
public:
    // Keeps every second sample, which halves the scan below, and stores z in the y of a Vec2.
    // Height is dropped, so distances are measured flat.
    explicit LineDistance(const TrackPath& path) {
        const auto& s = path.samples();
        for (size_t i = 0; i < s.size(); i += 2) points_.push_back({s[i].position.x, s[i].position.z});
    }
    [[nodiscard]] float operator()(float x, float z) const {
        // Squared distances are compared and the root is taken once at the end. The scan looks at
        // points, not at the segments between them, so a place midway between two kept points
        // reads a little far: 3 m off the line with points 4 m apart gives sqrt(13), about 3.6 m.
        float best = 1e9f;
        for (const Vec2& p : points_) best = std::min(best, (p.x - x) * (p.x - x) + (p.y - z) * (p.y - z));
        return std::sqrt(best);
    }

private:
    std::vector<Vec2> points_;
};

// What the set builders share while one set is made. `dice` and `taken` change as they go: each
// draw shifts all later draws, and each recorded circle closes ground to whatever is placed
// afterwards, so the order of the builders and of their draws decides the result. The references
// are borrowed, so a Kit must not outlive the arguments it was built from.
struct Kit {
    MeshBuilder& mb;
    const TrackPath& path;
    const TrackStyle& style;
    const Terrain& terrain;
    const Vec3& keepOut;
    Dice dice;
    LineDistance line;
    std::vector<Vec3> taken;  // (x, radius, z)

    // Tests a circle of `radius` against the road, the keep-out point, the lot and everything
    // recorded so far. `margin` widens only the road test. It records nothing itself: a caller
    // that wants its spot respected must push to `taken`.
    [[nodiscard]] bool free(float x, float z, float radius, float margin) const {
        if (line(x, z) < style.barrierOffset() + radius + margin) return false;
        if (std::hypot(x - keepOut.x, z - keepOut.z) < radius + 28.0f) return false;
        // The lot is a box along the world axes, grown by the radius and 8 m, and a point is
        // refused only when it is inside on both axes. A lot 60 m wide and a radius of 10 refuse x
        // within 30 + 10 + 8 = 48 m of its centre.
        if (style.hasLot() && std::fabs(x - style.lotCenter.x) < style.lotSize.x * 0.5f + radius + 8 &&
            std::fabs(z - style.lotCenter.z) < style.lotSize.y * 0.5f + radius + 8)
            return false;
        // Circles that exactly touch are allowed, as the comparison is strict.
        for (const Vec3& t : taken)
            if (std::hypot(x - t.x, z - t.z) < radius + t.y) return false;
        return true;
    }
    /// A point `lo`..`hi` m beyond the barrier, out from a random point of the line.
    Vec2 beside(float lo, float hi) {
        // The offset is taken from one sample only, so on a winding track the point can land on or
        // near another stretch of road. Callers have to pass it through free() before building
        // there.
        const auto& s = path.samples();
        const TrackSample& p = s[static_cast<size_t>(dice.pick(static_cast<int>(s.size())))];
        const float side = dice.next() < 0.5f ? -1.0f : 1.0f, d = style.barrierOffset() + dice.range(lo, hi);
        return {p.position.x + p.right.x * side * d, p.position.z + p.right.z * side * d};
    }
    /// A point far out, `lo`..`hi` m from the middle of the track, in any direction.
    Vec2 far(float lo, float hi) {
        // The middle is the mean of all sample positions, not the centre of the bounds, so it
        // leans towards parts of the track with more samples. The ring round it can still cross
        // the road, which is why the results go through free() too.
        Vec3 c{};
        for (const TrackSample& s : path.samples()) c += s.position;
        c = c / static_cast<float>(path.samples().size());
        const float a = dice.range(0, 2 * kPi), d = dice.range(lo, hi);
        return {c.x + std::sin(a) * d, c.z + std::cos(a) * d};
    }
    [[nodiscard]] float ground(float x, float z) const { return terrain.heightAt(x, z); }
    void part(SceneryPart p) { mb.subMesh(static_cast<int>(p)); }
    // Scales the three channels without clamping, so a factor above 1 brightens: 0.66 at 1.1
    // becomes 0.726.
    Color shade(const Color& c, float k) const { return {c.r * k, c.g * k, c.b * k}; }
};

// --- Hills and mountains -------------------------------------------------------------------------

void hills(Kit& k, int count, const Color& grass) {
    k.part(SceneryPart::Painted);
    // Random placement may never find room for everything, so the attempts are capped: 14 hills
    // get at most 280 tries, and a crowded track simply ends up with fewer. The other placement
    // loops are bounded in the same way.
    for (int attempt = 0, made = 0; attempt < count * 20 && made < count; ++attempt) {
        const Vec2 p = k.far(260, 520);
        // Size is drawn before the spot is tested, because the test needs the radius. A refused
        // attempt has therefore used up its draws as well.
        const float r = k.dice.range(70, 150), h = k.dice.range(22, 55);
        if (!k.free(p.x, p.y, r * 0.8f, 30)) continue;
        k.mb.setColor(k.shade(grass, k.dice.range(0.8f, 1.05f)));
        // Set a quarter of its height below the ground at its centre, so that the rim does not
        // hang in the air where the terrain falls away.
        lump(k.mb, {p.x, k.ground(p.x, p.y) - h * 0.25f, p.y}, k.dice.next(), {r, h, r * k.dice.range(0.7f, 1.0f)}, 9);
        k.taken.push_back({p.x, r, p.y});
        ++made;
    }
}

void peaks(Kit& k, int count, bool snow) {
    k.part(SceneryPart::Painted);
    for (int attempt = 0, made = 0; attempt < count * 20 && made < count; ++attempt) {
        const Vec2 p = k.far(380, 620);
        const float r = k.dice.range(110, 200), h = k.dice.range(110, 210), turn = k.dice.next();
        if (!k.free(p.x, p.y, r * 0.7f, 40)) continue;
        const float y = k.ground(p.x, p.y) - 4;
        const float rock = k.dice.range(0.4f, 0.5f);
        k.mb.setColor({rock, rock * 0.98f, rock * 1.02f});
        cone(k.mb, {p.x, y, p.y}, r, h, 6, turn);
        if (snow) {
            // The cap: the top 40% of the same cone, a little proud so it does not flicker.
            k.mb.setColor({0.95f, 0.96f, 1.0f});
            // With r and h both 150, the cap starts 89.4 m up, where the rock is about 60.6 m in
            // radius, and is 61.5 m wide there. Its tip ends 0.4 m above the rock's. The same six
            // sides and the same `turn` keep the facets lined up; changing one cone alone would
            // let rock poke through the snow.
            cone(k.mb, {p.x, y + h * 0.6f - 0.6f, p.y}, r * 0.4f + 1.5f, h * 0.4f + 1.0f, 6, turn);
        }
        k.taken.push_back({p.x, r, p.y});
        ++made;
    }
}

void mesas(Kit& k, int count) {
    k.part(SceneryPart::Painted);
    for (int attempt = 0, made = 0; attempt < count * 20 && made < count; ++attempt) {
        const Vec2 p = k.far(300, 560);
        const float r = k.dice.range(40, 90), h = k.dice.range(25, 60);
        if (!k.free(p.x, p.y, r, 40)) continue;
        const float y = k.ground(p.x, p.y);
        k.mb.setColor(k.shade({0.72f, 0.42f, 0.26f}, k.dice.range(0.85f, 1.05f)));
        // Half the height lifts the cylinder onto the ground and the 2 m sinks its foot, so uneven
        // terrain does not show a gap beneath it.
        k.mb.setTransform(Mat4::trs({p.x, y + h * 0.5f - 2, p.y}, Quat::euler(0, k.dice.range(0, 60), 0), {1, 1, k.dice.range(0.6f, 1.0f)}));
        k.mb.cylinder(r, h, 7);
        // Puts the builder back to identity so that this placement does not carry over to shapes
        // added later.
        k.mb.setTransform(Mat4::identity());
        // A paler band of rock near the top.
        k.mb.setColor({0.84f, 0.6f, 0.42f});
        k.mb.setTransform(Mat4::trs({p.x, y + h - 4, p.y}, Quat::identity(), Vec3::one()));
        k.mb.cylinder(r * 1.01f, 3, 7);
        k.mb.setTransform(Mat4::identity());
        k.taken.push_back({p.x, r, p.y});
        ++made;
    }
}

// Rocks are tested against `taken` but never added to it, so they keep clear of mesas and peaks
// yet may overlap one another. That works only if the large shapes are placed first.
void rocks(Kit& k, int count, const Color& tone, float lo, float hi) {
    k.part(SceneryPart::Painted);
    for (int attempt = 0, made = 0; attempt < count * 10 && made < count; ++attempt) {
        const Vec2 p = k.beside(lo, hi);
        const float size = k.dice.range(0.8f, 3.5f) * (k.dice.next() < 0.15f ? 2.5f : 1.0f);
        // The 4 m margin comes on top of the size, so `lo` is not the real minimum: with `lo` at
        // 4, a rock of size 3 is refused until it is 7 m beyond the barrier.
        if (!k.free(p.x, p.y, size, 4)) continue;
        k.mb.setColor(k.shade(tone, k.dice.range(0.75f, 1.1f)));
        lump(k.mb, {p.x, k.ground(p.x, p.y), p.y}, k.dice.next(), {size * k.dice.range(1.0f, 1.6f), size * k.dice.range(0.6f, 1.0f), size}, 5);
        ++made;
    }
}

// --- Harbour -------------------------------------------------------------------------------------

const Color kContainerColors[] = {{0.7f, 0.12f, 0.08f}, {0.1f, 0.28f, 0.6f}, {0.12f, 0.45f, 0.22f}, {0.85f, 0.45f, 0.08f},
                                  {0.55f, 0.55f, 0.55f}, {0.9f, 0.88f, 0.82f}, {0.45f, 0.2f, 0.45f}, {0.1f, 0.5f, 0.55f}};

/// A yard of stacked containers, rows along `heading`.
void containerYard(Kit& k, const Vec2& c, float heading) {
    const Quat rot = Quat::euler(0, heading, 0);
    const Vec3 along = rot * Vec3::forward(), across = rot * Vec3::right();
    // Gives 2 to 4 rows and 3 to 6 columns, since pick(n) yields 0 to n - 1. Four rows reach 1.5 *
    // 13 + 6.1 = 25.6 m from the centre, so a larger count also needs a larger radius than the 26
    // m harbour() reserves.
    const int rows = 2 + k.dice.pick(3), cols = 3 + k.dice.pick(4);
    const float y0 = k.ground(c.x, c.y);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // Subtracting half of (count - 1) centres the grid on `c`: three columns sit at -2.9,
            // 0 and 2.9 m. The pitches of 13 and 2.9 m exceed the 12.2 by 2.44 m box, which leaves
            // gaps between the stacks.
            const Vec3 base = Vec3{c.x, y0, c.y} + along * ((static_cast<float>(i) - (rows - 1) * 0.5f) * 13.0f) +
                              across * ((static_cast<float>(j) - (cols - 1) * 0.5f) * 2.9f);
            // Zero to four containers high; a zero leaves an empty slot in the yard.
            const int height = k.dice.pick(5);
            for (int level = 0; level < height; ++level) {
                k.mb.setColor(kContainerColors[k.dice.pick(8)]);
                box(k.mb, base + Vec3::up() * (1.3f + 2.6f * static_cast<float>(level)), rot, {2.44f, 2.59f, 12.2f});
            }
        }
}

/// A quay crane: four legs, a portal, a boom reaching out over the water side and a machine house.
void crane(Kit& k, const Vec3& base, float heading, const Color& paint) {
    const Quat rot = Quat::euler(0, heading, 0);
    const Vec3 along = rot * Vec3::forward(), across = rot * Vec3::right();
    k.mb.setColor(paint);
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2)
            box(k.mb, base + along * (a * 8.0f) + across * (b * 7.0f) + Vec3::up() * 17.0f, rot, {1.2f, 34.0f, 1.2f});
    // Two beams tie the leg tops together along the crane. The legs end at 34 m and the beams are
    // centred at 34.5, so they overlap slightly.
    for (int b = -1; b <= 1; b += 2) box(k.mb, base + across * (b * 7.0f) + Vec3::up() * 34.5f, rot, {1.4f, 1.6f, 17.6f});
    box(k.mb, base + Vec3::up() * 12.0f, rot, {15.0f, 1.0f, 1.0f});
    // The boom, longer out over the water (+along) than back over the yard.
    box(k.mb, base + along * 12.0f + Vec3::up() * 36.5f, rot, {3.0f, 2.2f, 62.0f});
    for (int b = -1; b <= 1; b += 2) {
        const Vec3 top = base + across * (b * 3.0f) + Vec3::up() * 46.0f;
        box(k.mb, top, rot, {0.8f, 20.0f, 0.8f});
        const Vec3 tie = base + along * 20.0f + across * (b * 3.0f) + Vec3::up() * 41.5f;
        box(k.mb, tie, rot * Quat::euler(-62, 0, 0), {0.4f, 0.4f, 44.0f});
    }
    k.mb.setColor({0.9f, 0.9f, 0.88f});
    box(k.mb, base - along * 5.0f + Vec3::up() * 39.5f, rot, {5.0f, 4.0f, 7.0f});
}

void shed(Kit& k, const Vec2& c, float heading, const Color& wall) {
    const Quat rot = Quat::euler(0, heading, 0);
    const float w = k.dice.range(18, 30), l = k.dice.range(30, 60), h = k.dice.range(7, 11);
    const Vec3 base{c.x, k.ground(c.x, c.y), c.y};
    k.mb.setColor(wall);
    box(k.mb, base + Vec3::up() * (h * 0.5f), rot, {w, h, l});
    k.mb.setColor({0.35f, 0.37f, 0.4f});
    const Vec3 across = rot * Vec3::right();
    // Two slabs tilted 12 degrees form the gable. For a 20 m wide shed each is 10.6 m wide,
    // centred 5 m out, and covers about 10.4 m on the flat, so the pair overlaps at the ridge and
    // overhangs the walls by roughly 0.2 m.
    for (int s = -1; s <= 1; s += 2)
        box(k.mb, base + across * (s * w * 0.25f) + Vec3::up() * (h + 1.1f), rot * Quat::euler(0, 0, -s * 12.0f), {w * 0.53f, 0.4f, l + 0.6f});
}

void harbour(Kit& k) {
    // containerYard(), crane() and shed() set colours but no sub-mesh, so this call has to come
    // before all of them.
    k.part(SceneryPart::Painted);
    // Container yards close to the road: what a driver sees go by.
    for (int attempt = 0, made = 0; attempt < 400 && made < 14; ++attempt) {
        const Vec2 p = k.beside(14, 70);
        if (!k.free(p.x, p.y, 26, 3)) continue;
        containerYard(k, p, static_cast<float>(k.dice.pick(4)) * 90.0f);
        k.taken.push_back({p.x, 26, p.y});
        ++made;
    }
    // A row of cranes along one quay, further out.
    const Color paints[] = {{0.85f, 0.2f, 0.12f}, {0.95f, 0.75f, 0.1f}, {0.2f, 0.45f, 0.75f}};
    const Color paint = paints[k.dice.pick(3)];
    for (int attempt = 0, made = 0; attempt < 300 && made < 3; ++attempt) {
        const Vec2 p = k.beside(45, 110);
        if (!k.free(p.x, p.y, 22, 6)) continue;
        const Vec2 q = k.beside(45, 110);  // the quay's direction: towards another point off the road
        // Arguments are x then z, so 0 faces +z and a point straight towards +x gives 90. The
        // division turns radians into the degrees that Quat::euler takes.
        const float heading = std::atan2(q.x - p.x, q.y - p.y) / kDeg2Rad;
        for (int i = 0; i < 3; ++i) {
            const Vec3 step = Quat::euler(0, heading + 90, 0) * Vec3::forward() * (static_cast<float>(i) * 30.0f);
            const Vec3 base{p.x + step.x, 0, p.y + step.z};
            if (!k.free(base.x, base.z, 22, 6)) continue;
            crane(k, {base.x, k.ground(base.x, base.z), base.z}, heading, paint);
            k.taken.push_back({base.x, 22, base.z});
            ++made;
        }
    }
    for (int attempt = 0, made = 0; attempt < 200 && made < 6; ++attempt) {
        const Vec2 p = k.beside(25, 120);
        if (!k.free(p.x, p.y, 32, 4)) continue;
        shed(k, p, k.dice.range(0, 180), k.shade({0.62f, 0.64f, 0.66f}, k.dice.range(0.8f, 1.1f)));
        k.taken.push_back({p.x, 32, p.y});
        ++made;
    }
}

// --- City ----------------------------------------------------------------------------------------

void building(Kit& k, const Vec3& base, const Quat& rot, const Vec3& size, bool lit) {
    const float tone = k.dice.range(0.45f, 0.85f);
    const Color wall = k.dice.next() < 0.5f ? Color{tone, tone * 0.95f, tone * 0.88f} : Color{tone * 0.8f, tone * 0.85f, tone * 0.92f};
    // Has to be set for each building, because the window loop of the previous one may have ended
    // on Glow.
    k.part(SceneryPart::Painted);
    k.mb.setColor(wall);
    box(k.mb, base + Vec3::up() * (size.y * 0.5f), rot, size);
    k.mb.setColor(k.shade(wall, 0.7f));
    box(k.mb, base + Vec3::up() * (size.y + 0.4f), rot, {size.x + 0.6f, 0.8f, size.z + 0.6f});
    // A band of windows per floor round all four faces, a little proud of the walls.
    const int floors = static_cast<int>(size.y / 3.5f);
    for (int f = 1; f < floors; ++f) {
        // By day `lit` is false and the draw is skipped, so the same seed leads to a different
        // city by day than by night.
        const bool on = lit && k.dice.next() < 0.55f;
        const float b = k.dice.range(0.45f, 0.85f);
        k.part(on ? SceneryPart::Glow : SceneryPart::Painted);
        k.mb.setColor(on ? Color{b, b * k.dice.range(0.75f, 0.9f), b * k.dice.range(0.45f, 0.65f)} : Color{0.16f, 0.2f, 0.26f});
        box(k.mb, base + Vec3::up() * (static_cast<float>(f) * 3.5f + 0.2f), rot, {size.x + 0.12f, 0.9f, size.z + 0.12f});
    }
}

void city(Kit& k) {
    // Blocks along both sides of the road, set back behind a pavement, facing it.
    const auto& s = k.path.samples();
    const float o = k.style.barrierOffset();
    // Turns 16 m into a number of samples, rounded down: a path step of 5 m gives 3. The minimum
    // of 1 matters for steps above 16 m, where a zero would keep the loop from advancing.
    size_t step = std::max<size_t>(1, static_cast<size_t>(16.0f / k.path.step()));
    for (size_t i = 0; i < s.size(); i += step) {
        for (int side = -1; side <= 1; side += 2) {
            if (k.dice.next() < 0.2f) continue;  // a gap: a side street or a square
            const float w = k.dice.range(11, 17), d = k.dice.range(12, 22);
            const float h = k.dice.next() < 0.15f ? k.dice.range(40, 70) : k.dice.range(9, 30);
            // Half the depth is added so that the front wall, not the centre, stands 7 m behind
            // the barrier line whatever the depth.
            const float back = o + 7.0f + d * 0.5f;
            const Vec3 c = s[i].position + s[i].right * (static_cast<float>(side) * back);
            // Half the diagonal, so the circle holds the footprint at any angle: 12 by 16 m gives
            // 10 m.
            const float r = 0.5f * std::hypot(w, d);
            if (!k.free(c.x, c.z, r, 1.5f)) continue;
            // Forward points back at the road, which puts the width along it. The y part is
            // dropped so that walls stay upright beside a banked road.
            const Quat rot = Quat::lookRotation(Vec3{s[i].right.x, 0, s[i].right.z} * static_cast<float>(-side));
            building(k, {c.x, k.ground(c.x, c.z) - 0.3f, c.z}, rot, {w, h, d}, k.style.night);
            k.taken.push_back({c.x, r, c.z});
        }
    }
    // Towers on the skyline.
    for (int attempt = 0, made = 0; attempt < 300 && made < 18; ++attempt) {
        const Vec2 p = k.far(180, 420);
        const float w = k.dice.range(18, 30), h = k.dice.range(45, 120);
        // The full width serves as the radius. Even at the greatest depth, 1.2 times the width,
        // half the diagonal is only about 0.78 of it.
        if (!k.free(p.x, p.y, w, 20)) continue;
        building(k, {p.x, k.ground(p.x, p.y) - 0.3f, p.y}, Quat::euler(0, k.dice.range(0, 90), 0), {w, h, w * k.dice.range(0.7f, 1.2f)},
                 k.style.night);
        k.taken.push_back({p.x, w, p.y});
        ++made;
    }
}

}  // namespace

void addStreetLamps(MeshBuilder& mb, const TrackPath& path, const TrackStyle& style, const Terrain& terrain) {
    // Also guards the loop, since a spacing of zero would never move `d` forward.
    if (style.lampSpacing <= 0) return;
    const float o = style.barrierOffset() + 1.0f;
    const float from = path.closed() ? 0.0f : style.roadStart, to = path.length();
    int n = 0;
    // With a spacing of 40 from 0, lamps fall at 6, 26 and 46 m on alternate sides, so each side
    // has one every 40 m. `n` also counts skipped lamps, which keeps the alternation intact.
    for (float d = from + 6.0f; d < to - 6.0f; d += style.lampSpacing * 0.5f, ++n) {
        // Staggered: one side, then the other, half a spacing on.
        const float side = n % 2 == 0 ? 1.0f : -1.0f;
        const TrackSample s = path.at(d);
        const Vec3 foot = s.position + s.right * (side * o);
        if (terrain.roadDistanceAt(foot.x, foot.z) < o - 0.5f) continue;  // another stretch of road runs here
        const Quat rot = Quat::lookRotation(Vec3{s.right.x, 0, s.right.z} * -side);
        // Height comes from the road sample rather than the terrain, so the lamp stays level with
        // the road it lights.
        const Vec3 base{foot.x, s.position.y - 0.3f, foot.z};
        mb.subMesh(static_cast<int>(SceneryPart::Painted));
        mb.setColor({0.3f, 0.32f, 0.35f});
        box(mb, base + Vec3::up() * 4.5f, rot, {0.22f, 9.0f, 0.22f});
        box(mb, base + Vec3::up() * 8.9f - s.right * (side * 1.3f), rot, {0.14f, 0.14f, 2.8f});
        mb.subMesh(static_cast<int>(SceneryPart::Glow));
        mb.setColor(style.night ? Color{1.0f, 0.86f, 0.6f} : Color{0.75f, 0.75f, 0.72f});
        box(mb, base + Vec3::up() * 8.75f - s.right * (side * 2.5f), rot, {0.6f, 0.25f, 1.4f});
    }
}

// Fills the mesh with the style's set and returns the circles it recorded as (x, radius, z), so
// the caller can keep other things off them. Rocks are not among them, and Forest adds nothing
// here and returns an empty list.
std::vector<Vec3> addScenerySet(MeshBuilder& mb, const TrackPath& path, const TrackStyle& style, const Terrain& terrain,
                                const Vec3& keepOut) {
    Kit k{mb, path, style, terrain, keepOut, Dice(style.seed * 104729u + 3u), LineDistance(path), {}};
    switch (style.scenery) {
        case ScenerySet::Forest: break;
        case ScenerySet::Hills: hills(k, 14, {0.3f, 0.48f, 0.2f}); break;
        case ScenerySet::Desert:
            mesas(k, 12);
            rocks(k, 140, {0.7f, 0.45f, 0.3f}, 4, 90);
            break;
        case ScenerySet::Harbour: harbour(k); break;
        case ScenerySet::City: city(k); break;
        case ScenerySet::Alpine:
            peaks(k, 12, true);
            rocks(k, 90, {0.5f, 0.5f, 0.52f}, 4, 80);
            break;
    }
    // The builder is shared, so the last tint is cleared before anything else is added to it.
    mb.setColor(Color::white());
    // `taken` is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(k.taken);
}

}  // namespace scenery

// Builds a flat fan of triangles per lamp, or returns null when there are no lamps or it is day,
// so callers must expect null.
MeshPtr buildLampLight(const TrackPath& path, const TrackStyle& style) {
    if (style.lampSpacing <= 0 || !style.night) return nullptr;
    MeshBuilder mb;
    const float o = style.barrierOffset() + 1.0f;
    const float from = path.closed() ? 0.0f : style.roadStart, to = path.length();
    int n = 0;
    constexpr int kRim = 10;
    // Start, end, step and side match addStreetLamps(); changing them in one place alone would
    // part the pools from their lamps.
    for (float d = from + 6.0f; d < to - 6.0f; d += style.lampSpacing * 0.5f, ++n) {
        const float side = n % 2 == 0 ? 1.0f : -1.0f;
        const TrackSample s = path.at(d);
        // The pool falls round the point below the lamp head, stretched along the road.
        const Vec3 c = s.position + s.right * (side * (o - 3.5f)) + Vec3::up() * 0.05f;
        // Taken from the road's own axes, so the normal follows slopes and banking, as the rim
        // points do.
        const Vec3 up = Vec3::cross(s.forward, s.right).normalized();
        mb.setColor({1, 1, 1, 0.34f});
        const std::uint32_t mid = mb.addVertex(c, up, {0.5f, 0.5f});
        // The rim is fully transparent and the middle is not, so blending across each triangle
        // makes the soft edge.
        mb.setColor({1, 1, 1, 0});
        std::uint32_t first = 0, prev = 0;
        // Runs one step past the rim to close it: at i = 10 the first vertex is reused. Each pool
        // therefore has 11 vertices and 10 triangles, and i = 0 only records where the rim begins.
        for (int i = 0; i <= kRim; ++i) {
            const float a = 2 * kPi * static_cast<float>(i % kRim) / kRim;
            const Vec3 p = c + s.forward * (std::cos(a) * 9.0f) + s.right * (std::sin(a) * 6.5f);
            const std::uint32_t v = i == kRim ? first : mb.addVertex(p, up, {0.5f, 0.5f});
            if (i == 0) first = v;
            else mb.addTriangle(mid, prev, v);
            prev = v;
        }
    }
    return mb.build("LampLight");
}

}  // namespace cs
