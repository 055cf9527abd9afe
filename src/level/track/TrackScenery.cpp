// The ground round a generated track and its scenery: trees, a grandstand, the start gantry.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/foundation/Quat.h"
#include "core/render/MeshBuilder.h"
#include "level/track/SceneryShapes.h"
#include "level/track/TrackGeometry.h"

namespace cs {

using scenery::box;
using scenery::cone;
using scenery::Dice;

namespace {

constexpr float kGroundDrop = 0.3f;     // m the ground lies below the road next to it
constexpr float kMargin = 170.0f;       // m of ground beyond the track's extent
constexpr int kMaxCells = 110;          // per side: bounds the vertex count of big tracks

}  // namespace

// Builds the height grid in steps that depend on their order: size the grid, pin the vertices
// round the road, pin those round the lot, then relax the free ones between them. Every later
// query and the mesh read the height_ and distance_ arrays filled here, both stored row by row as
// j * nx_ + i.
Terrain::Terrain(const TrackPath& path, const TrackStyle& style) {
    Vec3 lo{std::numeric_limits<float>::max(), 0, std::numeric_limits<float>::max()};
    Vec3 hi{-lo.x, 0, -lo.z};
    // Heights are tracked apart from lo and hi, whose y plays no part in the grid: yMin sets the
    // base level and yMax - yMin decides whether the ground needs relaxing at all.
    float yMin = std::numeric_limits<float>::max(), yMax = -yMin;
    for (const TrackSample& s : path.samples()) {
        lo = Vec3::min(lo, s.position);
        hi = Vec3::max(hi, s.position);
        yMin = std::min(yMin, s.position.y);
        yMax = std::max(yMax, s.position.y);
    }
    // The lot widens the extent before the grid is sized, so a lot standing away from the track
    // still gets ground and a full margin round it.
    if (style.hasLot()) {
        const Vec3 h{style.lotSize.x * 0.5f, 0, style.lotSize.y * 0.5f};
        lo = Vec3::min(lo, style.lotCenter - h);
        hi = Vec3::max(hi, style.lotCenter + h);
        yMin = std::min(yMin, style.lotCenter.y);
        yMax = std::max(yMax, style.lotCenter.y);
    }
    const float ex = hi.x - lo.x + 2 * kMargin, ez = hi.z - lo.z + 2 * kMargin;
    // Cells are square and at least 9 m. An extent of 900 m would give 8.2 m and is raised to 9 m;
    // one of 1650 m gives 15 m cells. Larger cells keep the grid near kMaxCells a side however
    // long the track is.
    cell_ = std::max(9.0f, std::max(ex, ez) / kMaxCells);
    // The extra one turns a number of cells into a number of vertices: 700 m at 9 m is 78 cells
    // and so 79 vertices. Rounding up lets the grid run slightly past the far margin.
    nx_ = static_cast<int>(std::ceil(ex / cell_)) + 1;
    nz_ = static_cast<int>(std::ceil(ez / cell_)) + 1;
    x0_ = lo.x - kMargin;
    z0_ = lo.z - kMargin;

    // The band the ground follows exactly: wide enough that no cell reaching under the road has
    // a free corner that could lift it through the shoulder.
    const float band = style.barrierOffset() + 1.5f * cell_;
    const float base = yMin - kGroundDrop;
    const size_t count = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    height_.assign(count, base);
    // The band is both the starting value and the limit. The test d < distance_[v] below only
    // accepts vertices inside it, and no stored distance ever exceeds it. The factor of 1.5 cells
    // in the band is just more than a cell's diagonal (1.41 cells), so a cell touching the strip
    // inside the barriers has its corners within the band.
    distance_.assign(count, band);
    std::vector<char> fixed(count, 0);
    const int reach = static_cast<int>(std::ceil(band / cell_));
    // Each sample visits only the square of vertices round itself, clipped to the grid, instead of
    // the whole grid for each sample.
    for (const TrackSample& s : path.samples()) {
        const int ci = static_cast<int>(std::lround((s.position.x - x0_) / cell_));
        const int cj = static_cast<int>(std::lround((s.position.z - z0_) / cell_));
        for (int j = std::max(0, cj - reach); j <= std::min(nz_ - 1, cj + reach); ++j)
            for (int i = std::max(0, ci - reach); i <= std::min(nx_ - 1, ci + reach); ++i) {
                const float dx = x0_ + i * cell_ - s.position.x, dz = z0_ + j * cell_ - s.position.z;
                const float d = std::sqrt(dx * dx + dz * dz);
                const size_t v = static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
                // The nearest sample wins, whatever order the samples come in. Where two parts of
                // the track run close together at different heights, each vertex follows the part
                // it is closer to.
                if (d < distance_[v]) {
                    distance_[v] = d;
                    height_[v] = s.position.y - kGroundDrop;
                    fixed[v] = 1;
                }
            }
    }
    // This runs after the road pass and overwrites it, so within the lot's rectangle the lot's
    // height counts even next to the road.
    if (style.hasLot()) {
        // One extra cell on each side pins all corners of the cells that the lot's edge cuts
        // through, so the ground cannot slope up into the lot.
        const float hx = style.lotSize.x * 0.5f + cell_, hz = style.lotSize.y * 0.5f + cell_;
        for (int j = 0; j < nz_; ++j)
            for (int i = 0; i < nx_; ++i) {
                const float dx = x0_ + i * cell_ - style.lotCenter.x, dz = z0_ + j * cell_ - style.lotCenter.z;
                if (std::fabs(dx) > hx || std::fabs(dz) > hz) continue;
                const size_t v = static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
                // Distance zero makes the lot count as road for roadDistanceAt, which keeps the
                // grandstand and the trees off it.
                distance_[v] = 0;
                height_[v] = style.lotCenter.y - kGroundDrop;
                fixed[v] = 1;
            }
    }

    // Away from the road the ground relaxes into a smooth surface between the road's heights and
    // the edge (over-relaxed Gauss-Seidel) until no point moves by more than half a millimetre in a
    // sweep; a flat track keeps flat ground and skips the work.
    if (yMax - yMin > 0.3f) {
        constexpr int kMaxSweeps = 400;
        constexpr float kSettled = 0.0005f;  // m
        for (int iter = 0; iter < kMaxSweeps; ++iter) {
            float largest = 0;
            // The outermost rows and columns are left out: they hold the edge at its starting
            // height, and the neighbour indices v ± 1 and v ± nx_ stay inside the array.
            for (int j = 1; j < nz_ - 1; ++j)
                for (int i = 1; i < nx_ - 1; ++i) {
                    const size_t v = static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
                    if (fixed[v]) continue;
                    const float avg = 0.25f * (height_[v - 1] + height_[v + 1] + height_[v - static_cast<size_t>(nx_)] +
                                               height_[v + static_cast<size_t>(nx_)]);
                    // A factor of 1 would move the point exactly to its neighbours' average; 1.85
                    // overshoots to settle in far fewer sweeps. With a height of 0 and an average
                    // of 1 m the point moves to 1.85 m. The factor must stay below 2, or the
                    // sweeps no longer converge.
                    const float step = 1.85f * (avg - height_[v]);
                    // Written in place, so the points visited next in the same sweep already use
                    // the new height.
                    height_[v] += step;
                    largest = std::max(largest, std::fabs(step));
                }
            if (largest < kSettled) break;
        }
    }
    // Gentle rolling ground well away from the road, so the open country is not a table top; it
    // settles back to the base level at the edge, where the flat land beyond takes over.
    base_ = base;
    Dice dice(style.seed);
    // Each phase lies within one full turn of a sine. build() reads entries 0 to 4 again for its
    // colour patches, so a change in the draws here changes the ground's colouring too.
    for (float& p : phase_) p = dice.range(0, 6.283f);
    for (int j = 0; j < nz_; ++j)
        for (int i = 0; i < nx_; ++i) {
            const size_t v = static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i);
            if (fixed[v]) continue;
            const float x = x0_ + i * cell_, z = z0_ + j * cell_;
            const float edge = static_cast<float>(std::min({i, nx_ - 1 - i, j, nz_ - 1 - j}));
            const float far = std::clamp((distance_[v] - band) / 40.0f, 0.0f, 1.0f) * std::clamp(edge / 6.0f, 0.0f, 1.0f);
            const float roll = 1.6f * std::sin(x * 0.021f + phase_[0]) * std::cos(z * 0.017f + phase_[1]) +
                               0.9f * std::sin((x + z) * 0.045f + phase_[2]) + 1.2f;
            height_[v] += far * roll;
        }
    // Distances of vertices outside every band were never written: they stay at the band.
}

// Bilinear lookup in a grid array: blends along x on the two rows round the point, then along z
// between them. Points outside the grid take the value at the nearest edge.
float Terrain::gridValue(const std::vector<float>& v, float x, float z) const {
    // The small subtraction keeps the cell index off the last vertex, so i + 1 always exists: with
    // 80 vertices fx stops at 78.999, i is 78 and i + 1 is 79.
    const float fx = std::clamp((x - x0_) / cell_, 0.0f, static_cast<float>(nx_ - 1) - 1e-3f);
    const float fz = std::clamp((z - z0_) / cell_, 0.0f, static_cast<float>(nz_ - 1) - 1e-3f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = fx - static_cast<float>(i), tz = fz - static_cast<float>(j);
    auto g = [&](int a, int b) { return v[static_cast<size_t>(b) * static_cast<size_t>(nx_) + static_cast<size_t>(a)]; };
    const float a = g(i, j) + (g(i + 1, j) - g(i, j)) * tx;
    const float b = g(i, j + 1) + (g(i + 1, j + 1) - g(i, j + 1)) * tx;
    return a + (b - a) * tz;
}

float Terrain::heightAt(float x, float z) const { return gridValue(height_, x, z); }
// The result levels off at the band, the barrier offset plus 1.5 cells, and is 0 on the lot. It
// only answers "closer than" for limits below the band; with the smallest cells that is the
// barrier offset plus 13.5 m, above the plus 4 and plus 7 m that buildScenery asks for.
float Terrain::roadDistanceAt(float x, float z) const { return gridValue(distance_, x, z); }

MeshWithCollision Terrain::build() const {
    MeshWithCollision out;
    MeshBuilder mb;
    // Clamped indices let the normals below ask for neighbours beyond the edge; an edge vertex
    // then stands in for its own missing neighbour.
    auto h = [&](int i, int j) {
        i = std::clamp(i, 0, nx_ - 1);
        j = std::clamp(j, 0, nz_ - 1);
        return height_[static_cast<size_t>(j) * static_cast<size_t>(nx_) + static_cast<size_t>(i)];
    };
    // Large soft patches of lighter and darker ground, so it does not read as one flat colour.
    // They fade to the mean colour at the edge of the grid, where the land beyond takes over.
    auto patch = [&](float x, float z, float fade) {
        const float u = x * 0.8f + z * 0.6f, w = z * 0.8f - x * 0.6f;  // rotated axes break up the pattern
        const float t = 0.35f * std::sin(x * 0.011f + phase_[3]) * std::cos(z * 0.009f + phase_[4]) +
                        0.25f * std::sin(u * 0.023f + phase_[0]) * std::sin(w * 0.019f + phase_[1]) +
                        0.15f * std::sin(u * 0.061f + phase_[2]);
        // The three waves add up to at most 0.75 either way, so brightness stays within about 16.5
        // % of the mean (0.22 * 0.75). With a fade of 0 the factor is exactly 1, whatever the
        // position.
        const float k = 1.0f + 0.22f * t * fade;
        return Color{0.93f * k, 0.93f * k * (1.0f + 0.05f * t * fade), 0.93f * k * 0.97f};
    };
    out.collision.vertices.reserve(height_.size());
    for (int j = 0; j < nz_; ++j)
        for (int i = 0; i < nx_; ++i) {
            const Vec3 p{x0_ + i * cell_, h(i, j), z0_ + j * cell_};
            // The normal of a height field from the slope across both neighbours. Ground rising
            // 1.8 m over two 9 m cells gives (-1.8, 18, 0) before normalizing, which leans away
            // from the climb by one in ten.
            const Vec3 n = Vec3{h(i - 1, j) - h(i + 1, j), 2 * cell_, h(i, j - 1) - h(i, j + 1)}.normalized();
            const float edge = static_cast<float>(std::min({i, nx_ - 1 - i, j, nz_ - 1 - j}));
            mb.setColor(patch(p.x, p.z, std::clamp(edge / 8.0f, 0.0f, 1.0f)));
            // The grid vertices must be the first ones added, and in the same order as the
            // collision vertices: the index arithmetic below serves both the drawn mesh and the
            // collision mesh.
            mb.addVertex(p, n, {p.x / 6.0f, p.z / 6.0f});
            out.collision.vertices.push_back(p);
        }
    for (int j = 0; j + 1 < nz_; ++j)
        for (int i = 0; i + 1 < nx_; ++i) {
            const auto v00 = static_cast<std::uint32_t>(j * nx_ + i), v10 = v00 + 1;
            const auto v01 = v00 + static_cast<std::uint32_t>(nx_), v11 = v01 + 1;
            mb.addQuad(v00, v01, v11, v10);
            const int a = static_cast<int>(v00), b = static_cast<int>(v01), c = static_cast<int>(v11), d = static_cast<int>(v10);
            // The two triangles share the diagonal from v00 to v11 and run the same way round as
            // the drawn quad, so both face up.
            out.collision.triangles.insert(out.collision.triangles.end(), {a, b, c, a, c, d});
        }
    // Flat land out to the horizon round the grid (drawn only: no car gets that far).
    const float x1 = x0_ + static_cast<float>(nx_ - 1) * cell_, z1 = z0_ + static_cast<float>(nz_ - 1) * cell_;
    constexpr float kHorizon = 5000.0f;  // m
    // The ring meets the grid at the base level, the height at which the constructor starts the
    // edge vertices and which its relaxation leaves alone there. Both corner lists go round in the
    // same order, so that outer[k] pairs with inner[k].
    const Vec3 inner[4] = {{x0_, base_, z0_}, {x0_, base_, z1}, {x1, base_, z1}, {x1, base_, z0_}};
    const Vec3 outer[4] = {{x0_ - kHorizon, base_, z0_ - kHorizon}, {x0_ - kHorizon, base_, z1 + kHorizon},
                           {x1 + kHorizon, base_, z1 + kHorizon}, {x1 + kHorizon, base_, z0_ - kHorizon}};
    // A fade of 0 gives the mean colour, the same that the grid's edge vertices get, so no colour
    // seam shows where they meet.
    mb.setColor(patch(0, 0, 0));
    for (int k = 0; k < 4; ++k) {
        const Vec3 q[4] = {outer[k], outer[(k + 1) % 4], inner[(k + 1) % 4], inner[k]};
        std::uint32_t idx[4];
        for (int c = 0; c < 4; ++c) idx[c] = mb.addVertex(q[c], Vec3::up(), {q[c].x / 6.0f, q[c].z / 6.0f});
        mb.addQuad(idx[0], idx[1], idx[2], idx[3]);
    }
    mb.setColor(Color::white());
    out.mesh = mb.build("Terrain");
    return out;
}

// Puts all scenery into one mesh, with a sub-mesh per material. The order matters: the stand's
// position and the places taken by the scenery set must be known before the trees are scattered,
// since trees are dropped where they would collide with either. Code that switches the sub-mesh,
// colour or transform has to set it again for what follows.
MeshPtr buildScenery(const TrackPath& path, const TrackStyle& style, const Terrain& terrain, bool gantry) {
    MeshBuilder mb;
    mb.subMesh(static_cast<int>(SceneryPart::Count) - 1);
    const float o = style.barrierOffset();
    const TrackSample line = path.at(style.finishAt);
    // The direction without its slope, so that the stand and the gantry stand upright on a
    // climbing road.
    const Vec3 flat = Vec3{line.forward.x, 0, line.forward.z}.normalized();
    const Quat facing = Quat::lookRotation(flat);

    // Grandstand beside the line, on whichever side has room.
    Vec3 standCenter{1e9f, 0, 1e9f};
    if (style.grandstand) {
        // Tries the right side first, then the left, and takes the first with room. If neither has
        // any, no stand is built and standCenter stays a million kilometres away, where it blocks
        // no tree.
        for (int side = 1; side >= -1; side -= 2) {
            const Vec3 c = line.position + line.right * (side * (o + 12.0f));
            bool room = true;
            // Checks a lattice of 9 by 5 points over the footprint, 40 m along the road and 12 m
            // deep. This also catches another part of the track passing behind the stand, which a
            // test of the centre alone could miss.
            for (float a = -20; a <= 20 && room; a += 5)
                for (float b = -6; b <= 6 && room; b += 3) {
                    const Vec3 p = c + flat * a + line.right * (side * b);
                    room = terrain.roadDistanceAt(p.x, p.z) >= o + 4.0f;
                }
            if (!room) continue;
            standCenter = c;
            const Quat turn = Quat::lookRotation(line.right * static_cast<float>(-side));  // seats face the road
            mb.subMesh(static_cast<int>(SceneryPart::Painted));
            const Color& sc = style.standColor;
            // The stand's colour, a darker shade and a lighter one, the last capped at 1 per
            // channel: 0.9 would become 1.16. The front row is grey, and the three rows behind
            // take one shade each.
            const Color seats[3] = {sc, {sc.r * 0.8f, sc.g * 0.8f, sc.b * 0.8f}, {std::min(1.0f, sc.r * 1.2f + 0.08f), std::min(1.0f, sc.g * 1.2f + 0.08f), std::min(1.0f, sc.b * 1.2f + 0.08f)}};
            const float y0 = line.position.y;
            for (int row = 0; row < 4; ++row) {
                mb.setColor(row == 0 ? Color{0.7f, 0.7f, 0.68f} : seats[(row - 1) % 3]);
                const float height = 1.0f + row * 1.1f;
                // The rows lie at -3.6, -1.2, 1.2 and 3.6 m from the centre, counted away from the
                // road. That spacing equals their 2.4 m depth, so they join without gaps.
                const Vec3 p = c + line.right * (side * (row * 2.4f - 3.6f)) + Vec3::up() * (y0 + height * 0.5f - 0.2f);
                box(mb, p, turn, {40.0f, height, 2.4f});
            }
            mb.setColor({0.85f, 0.85f, 0.85f});
            box(mb, c + line.right * (side * 4.2f) + Vec3::up() * (y0 + 4.5f), turn, {40.0f, 9.0f, 0.5f});
            box(mb, c + line.right * (side * 0.6f) + Vec3::up() * (y0 + 9.2f), turn, {42.0f, 0.4f, 9.5f});
            if (style.night) {
                // Floodlights along the roof's front edge.
                mb.subMesh(static_cast<int>(SceneryPart::Glow));
                mb.setColor({1.0f, 0.95f, 0.85f});
                box(mb, c + line.right * (side * -4.0f) + Vec3::up() * (y0 + 8.9f), turn, {40.0f, 0.25f, 0.5f});
                mb.subMesh(static_cast<int>(SceneryPart::Painted));
            }
            mb.setColor({0.35f, 0.35f, 0.38f});
            for (float a = -19; a <= 19; a += 9.5f)
                box(mb, c + flat * a + line.right * (side * -3.8f) + Vec3::up() * (y0 + 4.6f), turn, {0.3f, 9.2f, 0.3f});
            break;
        }
    }

    // Gantry over the line with a chequered banner on both faces.
    if (gantry) {
        // The posts stand a metre outside the barriers. The beam's extra 0.7 m is one post's
        // width, so it ends flush with their outer faces: with a span of 9 m it is 18.7 m long,
        // and the posts reach 9.35 m to each side.
        const float span = o + 1.0f;
        const Vec3 beam = line.position + Vec3::up() * 6.8f;
        mb.subMesh(static_cast<int>(SceneryPart::Painted));
        mb.setColor(style.gantryColor);
        for (int side = -1; side <= 1; side += 2)
            box(mb, line.position + line.right * (side * span) + Vec3::up() * 3.2f, facing, {0.7f, 8.0f, 0.7f});
        box(mb, beam, facing, {2 * span + 0.7f, 1.5f, 0.6f});
        if (style.night) {
            // A lit strip under the beam, so the line shows from the grid in the dark.
            mb.subMesh(static_cast<int>(SceneryPart::Glow));
            mb.setColor({1.0f, 0.9f, 0.7f});
            box(mb, beam - Vec3::up() * 0.85f, facing, {2 * span - 0.5f, 0.2f, 0.4f});
            mb.subMesh(static_cast<int>(SceneryPart::Painted));
        }
        mb.setColor(Color::white());
        mb.subMesh(static_cast<int>(SceneryPart::Checker));
        for (int face = -1; face <= 1; face += 2) {
            const Vec3 n = flat * static_cast<float>(face);
            // The beam is 0.6 m deep, so 0.31 m puts the banner a centimetre in front of its face;
            // at 0.30 m the two surfaces would flicker through each other.
            const Vec3 c = beam + n * 0.31f;
            const Vec3 r = line.right * (span - 0.2f), u = Vec3::up() * 0.6f;
            // One texture repeat per 2.4 m. The banner is 1.2 m high and uses half a repeat
            // upwards, so the checks come out practically square; a span of 9 m gives 7.5 repeats
            // across.
            const float reps = (span * 2) / 2.4f;
            const std::uint32_t i0 = mb.addVertex(c - r - u, n, {0, 0});
            const std::uint32_t i1 = mb.addVertex(c + r - u, n, {reps, 0});
            const std::uint32_t i2 = mb.addVertex(c + r + u, n, {reps, 0.5f});
            const std::uint32_t i3 = mb.addVertex(c - r + u, n, {0, 0.5f});
            // (i0, i1, i2) faces along +flat.
            if (face > 0) mb.addQuad(i0, i1, i2, i3);
            else mb.addQuad(i0, i3, i2, i1);
        }
    }

    scenery::addStreetLamps(mb, path, style, terrain);
    // Each entry is a circle on the ground, not a point in space: x and z are its centre and y its
    // radius, as the tree test below reads them.
    const std::vector<Vec3> taken = scenery::addScenerySet(mb, path, style, terrain, standCenter);

    // Pines and round trees: most in groves round a few centres near the track, the rest
    // scattered, all clear of the road.
    Dice dice(style.seed * 7919u + 17u);
    const auto& samples = path.samples();
    // Picks a spot at a random angle round a random sample. The distance counts from that sample
    // only, so the spot may still fall on another part of the track; callers have to check the
    // road distance themselves.
    auto nearTrack = [&](float lo, float hi, float& x, float& z) {
        const TrackSample& s = samples[static_cast<size_t>(dice.next() * static_cast<float>(samples.size() - 1))];
        const float angle = dice.range(0, 2 * kPi), dist = o + dice.range(lo, hi);
        x = s.position.x + std::sin(angle) * dist;
        z = s.position.z + std::cos(angle) * dist;
    };
    // One grove for every 14 trees, so 280 trees share 20 groves. There is always at least one,
    // because the pick below subtracts one from the unsigned size.
    std::vector<Vec2> groves(static_cast<size_t>(std::max(1, style.trees / 14)));
    for (Vec2& g : groves) nearTrack(25.0f, 140.0f, g.x, g.y);
    int placed = 0;
    // Eight tries per tree wanted bound the work when little room is left; a cramped track then
    // simply ends up with fewer trees.
    for (int attempt = 0; attempt < style.trees * 8 && placed < style.trees; ++attempt) {
        float x = 0, z = 0;
        if (dice.next() < 0.7f) {
            const Vec2& g = groves[static_cast<size_t>(dice.next() * static_cast<float>(groves.size() - 1) + 0.5f)];
            // The square root spreads trees evenly over the grove's disc. A quarter of the draws
            // fall below 0.25 and so within 14 m, half the radius, which is a quarter of the area.
            // Without it they would crowd round the centre.
            const float angle = dice.range(0, 2 * kPi), r = 28.0f * std::sqrt(dice.next());
            x = g.x + std::sin(angle) * r;
            z = g.y + std::cos(angle) * r;
        } else {
            nearTrack(10.0f, 160.0f, x, z);
        }
        // All random draws of an attempt come before the tests that may reject it. The spots tried
        // later therefore do not shift when a clearance rule changes; only which of them are kept
        // does.
        const float size = dice.range(0.7f, 1.35f);
        const float turn = dice.next();
        const float shade = dice.range(0.75f, 1.1f);
        const bool pine = dice.next() < style.pineShare;
        if (terrain.roadDistanceAt(x, z) < o + 7.0f) continue;
        // Measured on the ground plane with heights set to zero. The stand is 40 m long, so 30 m
        // from its centre clears its ends too.
        if (Vec3::distance({x, 0, z}, {standCenter.x, 0, standCenter.z}) < 30.0f) continue;
        if (std::any_of(taken.begin(), taken.end(), [&](const Vec3& t) { return std::hypot(x - t.x, z - t.z) < t.y; }))
            continue;
        // The lot is tested as a rectangle with 8 m to spare, since its zero road distance only
        // reaches as far as the grid vertices pinned for it.
        if (style.hasLot() && std::fabs(x - style.lotCenter.x) < style.lotSize.x * 0.5f + 8 &&
            std::fabs(z - style.lotCenter.z) < style.lotSize.y * 0.5f + 8)
            continue;
        // Sunk by 0.2 m so that the trunk's downhill side does not hang in the air on a slope.
        const Vec3 base{x, terrain.heightAt(x, z) - 0.2f, z};
        mb.subMesh(static_cast<int>(SceneryPart::Painted));
        mb.setColor({0.33f, 0.22f, 0.13f});
        // A quarter turn covers every distinct orientation of a square trunk.
        box(mb, base + Vec3::up() * (1.6f * size), Quat::euler(0, turn * 90, 0), {0.45f * size, 3.2f * size, 0.45f * size});
        mb.subMesh(static_cast<int>(SceneryPart::Foliage));
        if (pine) {
            mb.setColor({0.16f * shade, 0.36f * shade, 0.17f * shade});
            cone(mb, base + Vec3::up() * (2.0f * size), 2.6f * size, 5.0f * size, 7, turn);
            mb.setColor({0.19f * shade, 0.42f * shade, 0.2f * shade});
            cone(mb, base + Vec3::up() * (4.4f * size), 1.9f * size, 4.2f * size, 7, turn + 0.07f);
        } else {
            mb.setColor({0.3f * shade, 0.5f * shade, 0.18f * shade});
            // Flattens the crown to 85 % of its height. Its underside lies at about 2.2 times the
            // size (4.4 - 2.6 * 0.85), below the trunk's top at 3.2, so the two overlap.
            mb.setTransform(Mat4::trs(base + Vec3::up() * (4.4f * size), Quat::euler(0, turn * 90, 0), Vec3{1, 0.85f, 1} * size));
            mb.sphere(2.6f, 6);
            // Without this reset the next tree's trunk would be scaled and moved by this crown's
            // transform.
            mb.setTransform(Mat4::identity());
        }
        ++placed;
    }
    mb.setColor(Color::white());
    return mb.build("Scenery");
}

}  // namespace cs
