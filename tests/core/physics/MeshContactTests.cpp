// Bodies against triangle meshes: a crate rests, slides far across a mesh, and stands on what
// the mesh becomes when code rebuilds or moves it, from the contacts of that very step on.

#include <cmath>

#include "core/physics/MeshCollider.h"
#include "core/physics/RigidBody.h"
#include "PhysicsTestSupport.h"

namespace cs::test {
namespace {

class MeshContactTest : public PhysicsTest {};

TEST_F(MeshContactTest, ACrateStandsOnWhatTheMeshIsWhereverItGoes) {
    enum class Change { None, Slide, Rebuild, Move, Remove };
    struct Case {
        const char* name;
        Change change;
        float expectY;  // the crate's centre after the change, or below this when it falls
    };
    const Case cases[] = {{"resting", Change::None, 0.25f},
                          {"sliding 40 m across the mesh", Change::Slide, 0.25f},
                          {"the mesh rebuilt 0.1 m higher", Change::Rebuild, 0.35f},
                          {"the mesh moved 0.1 m up", Change::Move, 0.35f},
                          {"the mesh removed", Change::Remove, -1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        load(R"({ "name": "Ground", "components": [] },
                { "name": "Crate", "position": [-20, 0.3, 0], "components": [
                    { "type": "RigidBody", "mass": 20, "angularDrag": 0.05 }, { "type": "BoxCollider", "size": [1, 0.5, 1], "friction": 0 } ] })");
        MeshCollider& mesh = object("Ground").addComponent<MeshCollider>();
        meshGrid(mesh, 30, 2.0f, 0.0f);
        RigidBody& crate = *object("Crate").getComponent<RigidBody>();
        run(1.0f);
        ASSERT_NEAR(object("Crate").transform().position().y, 0.25f, 0.02f);
        switch (k.change) {
            case Change::None: break;
            case Change::Slide: crate.setVelocity({10, 0, 0}); break;
            case Change::Rebuild: meshGrid(mesh, 30, 2.0f, 0.1f); break;
            case Change::Move: object("Ground").transform().setPosition({0, 0.1f, 0}); break;
            case Change::Remove: mesh.setEnabled(false); break;
        }
        run(k.change == Change::Slide ? 4.0f : 1.0f);
        const Vec3 p = object("Crate").transform().position();
        if (k.expectY < 0) {
            EXPECT_LT(p.y, k.expectY);
            continue;
        }
        EXPECT_NEAR(p.y, k.expectY, 0.02f);
        if (k.change == Change::Slide) {
            EXPECT_GT(p.x, 5.0f) << "it slid most of the way across";
        }
    }
}

}  // namespace
}  // namespace cs::test
