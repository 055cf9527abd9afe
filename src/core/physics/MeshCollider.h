#pragma once
// A collider from a vertex list: a convex hull of the vertices (for moving bodies), or a static
// triangle mesh (roads, barriers, terrain). A triangle mesh on a dynamic body cannot be simulated;
// it is used as its convex hull, with a warning.

#include <vector>

#include "core/physics/Collider.h"

namespace cs {

class MeshCollider : public Collider {
public:
    static void describe(Fields<MeshCollider>& f);
    [[nodiscard]] ShapeDesc shapeDesc() const override;

    /// Replaces the mesh; the physics world rebuilds the shape before the next step.
    void setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);

    std::vector<Vec3> vertices;  // local space, m
    std::vector<int> triangles;  // three vertex indices per triangle (unused for a convex hull)
    bool convex = false;         // true: the convex hull of the vertices

private:
    std::uint64_t revision_ = 0;
};

}  // namespace cs
