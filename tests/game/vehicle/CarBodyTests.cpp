/*
 * Checks that cars with equal dimensions share one generated mesh while something still holds it,
 * and that an equal mesh under a new id is built after the last holder lets go.
 */
#include <gtest/gtest.h>

#include "vehicle/CarBody.h"

namespace cs::test {
namespace {

TEST(CarBodyGenerator, EqualDimensionsShareOneMeshAndRebuildIdentically) {
    CarBody a, b;
    std::vector<Vec3> positions, normals;
    std::vector<std::vector<std::uint32_t>> triangles;
    std::uint64_t id = 0;
    {
        const MeshPtr first = a.bodyMesh();
        EXPECT_EQ(b.bodyMesh(), first) << "cars of one template share their body";
        b.spoiler = 0.1f;
        EXPECT_NE(b.bodyMesh(), first);
        EXPECT_NE(a.wheelMesh(true), a.wheelMesh(false));
        // Copies, not references: `first` dies with this block, and holding on to it would keep
        // the mesh alive.
        positions = first->positions;
        normals = first->normals;
        triangles = first->subMeshes;
        id = first->id();
    }
    // Nothing holds the mesh any more: the next request generates it again, the same.
    const MeshPtr again = a.bodyMesh();
    EXPECT_NE(again->id(), id);
    EXPECT_EQ(again->positions, positions);
    EXPECT_EQ(again->normals, normals);
    EXPECT_EQ(again->subMeshes, triangles);
}

}  // namespace
}  // namespace cs::test
