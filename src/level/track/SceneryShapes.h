#pragma once
// Small shared pieces of the track scenery: a seeded number source of its own and the few shapes
// the scenery is built from. Only the scenery's sources include this.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/foundation/Mathf.h"
#include "core/foundation/Quat.h"
#include "core/render/Mat4.h"
#include "core/render/MeshBuilder.h"
#include "level/track/TrackGeometry.h"

namespace cs::scenery {

// A small deterministic generator (splitmix64): the scenery must not depend on the game's
// shared random sequence or on the standard library's distributions.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
    /// An index in 0..count-1.
    int pick(int count) { return std::min(count - 1, static_cast<int>(next() * static_cast<float>(count))); }

private:
    std::uint64_t state_;
};

/// A cone standing on `base`, faceted: `segments` flat sides, turned by `turn` of a revolution.
inline void cone(MeshBuilder& mb, const Vec3& base, float radius, float height, int segments, float turn) {
    const Vec3 tip = base + Vec3::up() * height;
    const float slope = radius / height;
    for (int i = 0; i < segments; ++i) {
        const float a0 = (static_cast<float>(i) / segments + turn) * 2 * kPi;
        const float a1 = (static_cast<float>(i + 1) / segments + turn) * 2 * kPi;
        const float am = 0.5f * (a0 + a1);
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)}, dm{std::sin(am), 0, std::cos(am)};
        const Vec3 n = (dm + Vec3::up() * slope).normalized();
        const std::uint32_t i0 = mb.addVertex(base + d0 * radius, (d0 + Vec3::up() * slope).normalized(), {0, 0});
        const std::uint32_t i1 = mb.addVertex(base + d1 * radius, (d1 + Vec3::up() * slope).normalized(), {1, 0});
        const std::uint32_t i2 = mb.addVertex(tip, n, {0.5f, 1});
        mb.addTriangle(i0, i1, i2);
    }
}

inline void box(MeshBuilder& mb, const Vec3& center, const Quat& rotation, const Vec3& size) {
    mb.setTransform(Mat4::trs(center, rotation, Vec3::one()));
    mb.box(size);
    mb.setTransform(Mat4::identity());
}

/// A lumpy low-poly rock or hill: a coarse sphere squashed to `size` (half extents, m).
inline void lump(MeshBuilder& mb, const Vec3& center, float turn, const Vec3& size, int segments) {
    mb.setTransform(Mat4::trs(center, Quat::euler(0, turn * 360.0f, 0), size));
    mb.sphere(1.0f, segments);
    mb.setTransform(Mat4::identity());
}

/// The scenery sets and the street lamps, beside the trees, stand and gantry of buildScenery.
/// `keepOut` is a point (the grandstand's centre) that nothing large may crowd. The set gives back
/// the ground it covers as circles (x, radius, z), so trees keep out of its buildings.
void addStreetLamps(MeshBuilder& mb, const TrackPath& path, const TrackStyle& style, const Terrain& terrain);
[[nodiscard]] std::vector<Vec3> addScenerySet(MeshBuilder& mb, const TrackPath& path, const TrackStyle& style, const Terrain& terrain,
                                              const Vec3& keepOut);

}  // namespace cs::scenery
