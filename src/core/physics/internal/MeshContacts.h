#pragma once
// Private: contact generation between a body's convex shapes and triangle meshes, for less.

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

namespace cs {

/// What Bullet's convex-against-mesh algorithm does, with two savings and the same contacts.
///
/// Bullet walks the mesh's whole tree every sub-step for the triangles whose boxes overlap the
/// convex shape's box, and gives each one its own GJK test. A car's body box overlaps a dozen road
/// and barrier triangles a sub-step while floating above them on its wheels. Here each pair keeps
/// the tree's leaves around its shape (gathered for the shape's box grown by kKeepAround and walked
/// again when the box leaves them) and visits the overlapping ones in the tree's own order; and a
/// box is first tested against each triangle on the separating axes of the pair (the triangle's
/// normal, the box's axes, the edges' crossings): a triangle that lies further from the box on
/// one of them than any point GJK could report (both margins, the manifold's breaking threshold,
/// and a millimetre for GJK's tolerance) is left out, as GJK would add no point for it.
class ConvexMeshCreateFunc : public btCollisionAlgorithmCreateFunc {
public:
    explicit ConvexMeshCreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
};

/// Both orders of convex shape and triangle mesh, for contacts (closest-point queries keep
/// Bullet's), when the configuration's pool holds the algorithm; otherwise nothing is changed.
/// The create functions must outlive the dispatcher's use of them.
struct ConvexMeshContacts {
    ConvexMeshCreateFunc convexFirst{false}, meshFirst{true};
    void registerOn(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
};

}  // namespace cs
