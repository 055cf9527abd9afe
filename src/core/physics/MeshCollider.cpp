/*
 * Describes a vertex list as a hull or a triangle mesh. The ShapeDesc points into this component's
 * vectors, so it must not outlive them or be kept across setMesh.
 */
#include "MeshCollider.h"

namespace cs {

void MeshCollider::describe(Fields<MeshCollider>& f) {
    describeCommon(f);
    f.add("vertices", &MeshCollider::vertices);
    f.add("triangles", &MeshCollider::triangles);
    f.add("convex", &MeshCollider::convex);
}

ShapeDesc MeshCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = convex ? ShapeDesc::Kind::ConvexHull : ShapeDesc::Kind::TriangleMesh;
    d.vertices = &vertices;
    d.triangles = &triangles;
    d.meshRevision = revision_;
    return d;
}

void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // The new revision changes the shape key, which triggers the rebuild.
    ++revision_;
}

}  // namespace cs
