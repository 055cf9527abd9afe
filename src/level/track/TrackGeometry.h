#pragma once
// The meshes of a generated track, from its centre line and a few style values: the road with its
// markings, kerbs and shoulders, the barriers, the terrain around and the scenery. Each comes with
// the triangles of its static collider where cars can touch it. Deterministic: the same input
// gives the same vertices in the same order.

#include <vector>

#include "core/render/Mesh.h"
#include "level/track/TrackPath.h"

namespace cs {

/// A static triangle mesh for a collider, in the track's local space.
struct CollisionMesh {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three indices per triangle
    void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
};

/// What stands round a track besides the start: each set is built by code from a few shapes.
enum class ScenerySet {
    Forest,   // pines and round trees in groves
    Hills,    // fewer trees, big rounded hills beyond them
    Desert,   // rocks and boulders, flat-topped mesas on the horizon
    Harbour,  // stacked shipping containers, gantry cranes, sheds
    City,     // blocks of buildings along the road, lit windows at night
    Alpine,   // pines and rocks below snow-capped peaks
};

struct TrackStyle {
    float width = 12;            // m, edge to edge of the asphalt
    float runoff = 3;            // m of shoulder between the road edge and the barrier, each side
    float barrierHeight = 1.1f;  // m; 0 builds no barriers
    bool kerbs = true;
    float roadStart = 0;         // m along an open line where the road begins (a lot leads into it)
    float roadEnd = -1;          // m along an open line where it ends; below 0: the end of the line
    float finishAt = 0;          // m along the line of the painted start/finish or exit line
    Vec2 lotSize{0, 0};          // m; a paved lot at lotCenter when both are above 0
    Vec3 lotCenter{};
    int trees = 0;
    float pineShare = 0.7f;      // of the trees; the rest are round
    unsigned seed = 1;
    bool grandstand = true;
    ScenerySet scenery = ScenerySet::Forest;
    float lampSpacing = 0;       // m between street lamps along the road; 0: none
    bool night = false;          // lamps and windows glow
    Color kerbColor{0.78f, 0.07f, 0.05f};      // the kerbs' painted blocks (the others are white)
    Color barrierColor{0.86f, 0.86f, 0.83f};   // the walls' panels, every other one a shade darker
    Color gantryColor{0.22f, 0.22f, 0.25f};
    Color standColor{0.12f, 0.3f, 0.75f};      // the grandstand's seats, shaded row by row

    [[nodiscard]] float halfWidth() const { return width * 0.5f; }
    /// From the centre line to the inner face of a barrier.
    [[nodiscard]] float barrierOffset() const { return width * 0.5f + runoff; }
    [[nodiscard]] bool hasLot() const { return lotSize.x > 0 && lotSize.y > 0; }
};

/// Sub-meshes of the road mesh, one material each.
enum class RoadPart { Asphalt = 0, Markings = 1, Kerbs = 2, Shoulders = 3, Checker = 4, Count = 5 };
/// Sub-meshes of the scenery mesh.
/// Sub-meshes of the scenery mesh; Glow is the lamp heads and lit windows.
enum class SceneryPart { Painted = 0, Foliage = 1, Checker = 2, Glow = 3, Count = 4 };

struct MeshWithCollision {
    MeshPtr mesh;
    CollisionMesh collision;
};

/// Asphalt, edge lines, the start/finish line, grid boxes (each given as distance along the line
/// and lateral offset, m), kerbs in corners and the drivable shoulders; the lot's paving when there
/// is one.
[[nodiscard]] MeshWithCollision buildRoad(const TrackPath& path, const TrackStyle& style, const std::vector<Vec2>& grid);
/// Walls along both sides (a gap where an open road meets a lot, end walls where it stops), and
/// round the lot.
[[nodiscard]] MeshWithCollision buildBarriers(const TrackPath& path, const TrackStyle& style);

/// Ground that follows the road's elevation and relaxes smoothly away from it.
class Terrain {
public:
    Terrain(const TrackPath& path, const TrackStyle& style);
    [[nodiscard]] float heightAt(float x, float z) const;
    /// Distance from (x, z) to the centre line, capped at the band the terrain follows.
    [[nodiscard]] float roadDistanceAt(float x, float z) const;
    [[nodiscard]] MeshWithCollision build() const;

private:
    [[nodiscard]] float gridValue(const std::vector<float>& v, float x, float z) const;
    float x0_ = 0, z0_ = 0, cell_ = 8;
    int nx_ = 2, nz_ = 2;
    float base_ = 0;            // m; the ground's level at the edge of the grid and beyond
    float phase_[5] = {};       // of the rolling ground and the colour patches (from the seed)
    std::vector<float> height_, distance_;
};

/// Trees, a grandstand and the start gantry, the street lamps and the style's scenery set.
[[nodiscard]] MeshPtr buildScenery(const TrackPath& path, const TrackStyle& style, const Terrain& terrain, bool gantry);
/// The pools of lamp light on the road at night: one flat quad under each lamp (nullptr: no lamps).
[[nodiscard]] MeshPtr buildLampLight(const TrackPath& path, const TrackStyle& style);

}  // namespace cs
