#pragma once
// Private: contact generation between a body's boxes and triangle meshes, for less.

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <btBulletDynamicsCommon.h>

namespace cs {

/// Bullet tests a convex shape against every triangle of a mesh whose box overlaps the shape's box,
/// with GJK. A car resting on a road overlaps a dozen triangles a sub-step and touches none of them
/// with its body: the box floats above the road on its wheels. This test asks first whether the
/// triangle's plane separates the box from it by more than GJK could ever report (both margins, the
/// manifold's breaking threshold, and a millimetre for GJK's tolerance); if so there is nothing to
/// find and nothing is done, otherwise Bullet's own algorithm runs. The contacts made are the ones
/// Bullet makes: a skipped triangle is one for which it would add no point.
class BoxTriangleCreateFunc : public btConvexConvexAlgorithm::CreateFunc {
public:
    /// Takes the penetration solver and multi-point settings of the configuration's own
    /// box-triangle algorithm, so that what runs past the test is exactly Bullet's.
    explicit BoxTriangleCreateFunc(btCollisionConfiguration& config);
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;

    /// Registers the test on a dispatcher for box against triangle (as Bullet's mesh test asks for
    /// it: the convex shape first), for contacts only; closest-point queries keep Bullet's. The
    /// create function must outlive the dispatcher's use of it.
    void registerOn(btCollisionDispatcher& dispatcher);
};

}  // namespace cs
