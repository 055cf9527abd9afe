// Ray casts: layer masks, the maximum distance, triggers, every collider shape; bad mesh data.

#include <cmath>

#include "core/foundation/Log.h"
#include "core/physics/MeshCollider.h"
#include "PhysicsTestSupport.h"

namespace cs::test {
namespace {

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, HonoursTheLayerMaskAndTheMaximumDistance) {
    // A box without a size is 1 m wide, so the faces towards the ray lie at z = 2.5, 5.5 and 19.5.
    load(R"({ "name": "Near", "position": [0, 0, 3], "components": [ { "type": "BoxCollider" } ] },
             { "name": "FrontWheel", "layer": 6, "position": [0, 0, 6], "components": [ { "type": "BoxCollider" } ] },
             { "name": "Far", "layer": 6, "position": [0, 0, 20], "components": [ { "type": "BoxCollider" } ] })");
    struct Case {
        const char* name;
        Vec3 origin;
        float maxDistance;
        std::uint32_t mask;
        const char* expect;  // nullptr: no hit
        float distance;
    };
    // The mask 64 is 1 << 6, the bit of layer 6. A limit of 5 ends before the face at 5.5, while
    // 5.6 just reaches it. From z = 7 the wheel is behind the origin and Far is 19.5 - 7 = 12.5
    // away.
    const Case cases[] = {
        {"everything", {0, 0, 0}, 100, kAllLayers, "Near", 2.5f},
        {"layer 6 only", {0, 0, 0}, 10, 64, "FrontWheel", 5.5f},
        {"layer 6, too short", {0, 0, 0}, 5, 64, nullptr, 0},
        {"layer 6, just long enough", {0, 0, 0}, 5.6f, 64, "FrontWheel", 5.5f},
        {"layer 6 beyond the first", {0, 0, 7}, 100, 64, "Far", 12.5f},
        {"a layer nobody is on", {0, 0, 0}, 100, layerBit(3), nullptr, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RaycastHit hit;
        const bool got = world().raycast(k.origin, {0, 0, 1}, hit, k.maxDistance, k.mask);
        ASSERT_EQ(got, k.expect != nullptr);
        // On a miss there is no object to ask, so the checks below apply to hits alone.
        if (!got) continue;
        EXPECT_EQ(hit.object()->name(), k.expect);
        EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, k.origin.z + k.distance, 1e-4f);
        // The ray travels along +z, and the normal points back against it.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
        EXPECT_EQ(hit.collider, hit.object()->getComponent<Collider>());
    }
    RaycastHit none;
    // A zero direction cannot be normalised; it counts as a miss.
    EXPECT_FALSE(world().raycast({0, 0, 0}, {0, 0, 0}, none));
}

TEST_F(RaycastTest, FiltersLayersInsideABodyAndCanSkipTriggers) {
    // A car-like body whose tap target on layer 6 sits behind its own body collider on layer 0.
    load(R"({ "name": "Car", "position": [0, 0, 10], "components": [ { "type": "RigidBody", "isKinematic": true } ],
               "children": [ { "name": "Body", "components": [ { "type": "BoxCollider", "size": [2, 2, 2] } ] },
                             { "name": "RearWheel", "layer": 6, "position": [0, 0, 2], "components": [ { "type": "SphereCollider", "radius": 0.5 } ] } ] },
             { "name": "Zone", "position": [0, 0, 5], "components": [ { "type": "BoxCollider", "isTrigger": true } ] })");
    RaycastHit hit;
    // The body's face at z = 9 is nearer, but it is on layer 0. Layers are tested per collider and
    // not per body, so the ray goes on to the wheel: 10 + 2 - 0.5 = 11.5.
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, hit, 50, 64));
    EXPECT_EQ(hit.object()->name(), "RearWheel");
    EXPECT_NEAR(hit.distance, 11.5f, 1e-4f);
    // The wheel has no body of its own; the hit names the one of its parent.
    EXPECT_EQ(hit.rigidbody(), object("Car").getComponent<RigidBody>());
    // Without further arguments triggers count as hits, so the zone in front of the car takes the
    // ray.
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object()->name(), "Zone");
    // With triggers ignored the ray passes the zone and ends at the body's near face, 10 - 1 = 9.
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, hit, 50, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.object()->name(), "Body");
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
}

TEST_F(RaycastTest, HitsEveryShapeWhereItIs) {
    // A unit tetrahedron-ish hull and a two-triangle quad, both facing the ray at z = 5.
    load(R"({ "name": "Box", "position": [0, 0, 5], "rotation": [0, 45, 0], "components": [ { "type": "BoxCollider" } ] },
             { "name": "Sphere", "position": [10, 0, 5], "scale": [2, 2, 2], "components": [ { "type": "SphereCollider", "radius": 0.5 } ] },
             { "name": "Capsule", "position": [20, 0, 5], "components": [ { "type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 2 } ] },
             { "name": "Hull", "position": [30, 0, 5], "components": [ { "type": "MeshCollider", "convex": true,
                 "vertices": [[-1, -1, 0], [1, -1, 0], [0, 1, 0], [0, 0, 1]] } ] },
             { "name": "Quad", "position": [40, 0, 5], "components": [ { "type": "MeshCollider",
                 "vertices": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], "triangles": [0, 1, 2, 0, 2, 3] } ] },
             { "name": "Offset", "position": [50, 0, 0], "components": [ { "type": "BoxCollider", "center": [0, 0, 5] } ] })");
    struct Case {
        float x;
        const char* name;
        float distance;
        float tolerance;  // hulls carry Bullet's small outside margin
    };
    // The box is turned by 45 degrees and shows an edge, half a diagonal or about 0.707 in front
    // of its centre. The sphere's radius doubles with the scale: 5 - 1 = 4. The capsule lies along
    // the ray and its height of 3 includes the caps: 5 - 1.5 = 3.5. The last box is moved by its
    // center and not by its object: 5 - 0.5 = 4.5.
    const Case cases[] = {{0, "Box", 5 - std::sqrt(0.5f), 1e-4f}, {10, "Sphere", 4, 1e-4f}, {20, "Capsule", 3.5f, 1e-3f},
                          {30, "Hull", 5, 0.02f},     {40, "Quad", 5, 1e-4f},      {50, "Offset", 4.5f, 1e-4f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RaycastHit hit;
        // The quad's two triangles share a diagonal through its middle. The offset of 0.01 keeps
        // the ray off that edge. The shapes stand 10 m apart, so each ray can meet only its own.
        ASSERT_TRUE(world().raycast({k.x, 0.01f, 0}, {0, 0, 1}, hit, 20));
        EXPECT_EQ(hit.object()->name(), k.name);
        EXPECT_NEAR(hit.distance, k.distance, k.tolerance);
        // The limit is loose because the faces of the turned box have a normal of about -0.71 in
        // z. The quad's winding gives a normal along +z, yet the reported one has to face the ray.
        EXPECT_LT(hit.normal.z, -0.5f);
    }
}

TEST_F(RaycastTest, BadMeshDataIsReportedAndLeftOut) {
    LogCapture log;
    // Three vertices allow the indices 0 to 2, so the 3 is out of range. One bad index keeps the
    // whole mesh out of the world.
    load(R"({ "name": "Track", "components": [ { "type": "MeshCollider",
                 "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1, 3] } ] })");
    RaycastHit hit;
    // The ray would meet the triangle well inside, since 0.2 + 0.2 is less than 1. The miss is
    // therefore due to the rejected mesh and not to the aim.
    EXPECT_FALSE(world().raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit));
    EXPECT_TRUE(log.contains("MeshCollider /Track: triangles[2] is 3, outside 0..2", LogLevel::Error));
    // Mended in code, the mesh is in the world at the next query.
    auto& mesh = *object("Track").getComponent<MeshCollider>();
    // The vertices are kept even though the mesh was refused, so they can be reused with corrected
    // indices. The order 0, 2, 1 gives a normal that points up, towards the ray.
    mesh.setMesh(mesh.vertices, {0, 2, 1});
    ASSERT_TRUE(world().raycast({0.2f, 1, 0.2f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace cs::test
