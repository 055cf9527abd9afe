/*
 * Finds contacts between convex shapes and triangle meshes within Bullet's dispatcher, and
 * remembers the mesh leaves near each pair so that the tree need not be walked on every call.
 * Registration installs a creator for either order of the two shapes, and each creator builds one
 * algorithm per pair. The algorithm gathers leaves from a box larger than the query, reuses them
 * while the query stays inside it, and drops leaves that are out of reach. What remains goes to
 * Bullet's triangle callback, which fills the pair's manifold. A mesh without a usable quantized
 * tree takes Bullet's own traversal instead.
 */
#include "core/physics/internal/MeshContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/physics/internal/MeshTree.h"

namespace cs {

namespace {

// A larger value means fewer walks of the tree but a longer list to test each time. A shape moving
// 0.3 m per step gathers again about every fourth step.
constexpr btScalar kKeepAround = 1.0f;  // m: the leaves kept around the shape's box, each way
// GJK stops within its tolerance of the true distance and only ever above it; a millimetre covers
// that and the rounding of the separating-axis test.
constexpr btScalar kSlack = 0.001f;  // m

/// The mesh leaves kept for one pair, in the tree's order.
struct KeptLeaves {
    // Null until the first gathering, which makes the first query miss whatever the box below
    // holds.
    const btCollisionShape* shape = nullptr;
    int shapeRevision = -1;  // the mesh object's shape revision when gathered
    unsigned short qlo[3] = {0, 0, 0}, qhi[3] = {0, 0, 0};
    std::vector<MeshLeaf> leaves;
};

/// Whether a triangle (mesh space) lies further than `allowed` from a box on one of their
/// separating axes. An axis need not be of unit length: the gap and the allowance are compared in
/// its units.
bool boxApart(const btBoxShape& box, const btTransform& boxInMesh, const btVector3 v[3], btScalar allowed) {
    const btMatrix3x3& basis = boxInMesh.getBasis();
    const btVector3 u[3] = {basis.getColumn(0), basis.getColumn(1), basis.getColumn(2)};
    // Taken without the margin because the caller counts it in `allowed`.
    const btVector3 half = box.getHalfExtentsWithoutMargin();
    const btVector3& centre = boxInMesh.getOrigin();
    const auto apart = [&](const btVector3& axis) {
        const btScalar len2 = axis.length2();
        // Parallel edges give a cross product near zero, which has no usable direction and so
        // proves nothing.
        if (!(len2 > btScalar(1e-12))) return false;
        const btScalar c = axis.dot(centre);
        const btScalar r = std::fabs(axis.dot(u[0])) * half.x() + std::fabs(axis.dot(u[1])) * half.y() + std::fabs(axis.dot(u[2])) * half.z();
        const btScalar p0 = axis.dot(v[0]), p1 = axis.dot(v[1]), p2 = axis.dot(v[2]);
        const btScalar lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
        // Negative when the two intervals overlap. A box spanning −1 to 1 and a triangle spanning
        // 1.5 to 2 give 0.5.
        const btScalar gap = std::max(lo - (c + r), (c - r) - hi);
        // Squares avoid a root but lose the sign, hence the first test: an overlap of −3 would
        // otherwise pass as 9. On an axis of length 2, a gap of 0.5 is really 0.25 m, and with 0.3
        // m allowed, 0.25 > 0.36 fails, so the triangle stays.
        return gap > btScalar(0) && gap * gap > allowed * allowed * len2;
    };
    const btVector3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    // A gap on one axis never exceeds the true distance, so true is proof that the triangle is out
    // of reach. False is not proof of contact; such a triangle goes on to the exact test.
    if (apart(e[0].cross(e[1])) || apart(u[0]) || apart(u[1]) || apart(u[2])) return true;
    for (const btVector3& edge : e)
        for (const btVector3& axis : u)
            if (apart(edge.cross(axis))) return true;
    return false;
}

class ConvexMeshAlgorithm : public btActivatingCollisionAlgorithm {
public:
    ConvexMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), callback_(ci.m_dispatcher1, body0, body1, swapped), swapped_(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override {
        const btCollisionObjectWrapper* convexWrap = swapped_ ? body1 : body0;
        const btCollisionObjectWrapper* meshWrap = swapped_ ? body0 : body1;
        const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(meshWrap->getCollisionShape());
        const btOptimizedBvh* bvh = quantizedTree(mesh);
        const btScalar margin = mesh->getMargin();
        result->setPersistentManifold(callback_.m_manifoldPtr);
        // Also computes the query box in mesh space, so it must run before getAabbMin and
        // getAabbMax are read.
        callback_.setTimeStepAndCounters(margin, info, convexWrap, meshWrap, result);
        callback_.m_manifoldPtr->setBodies(convexWrap->getCollisionObject(), meshWrap->getCollisionObject());
        if (!bvh) {
            const_cast<btBvhTriangleMeshShape*>(mesh)->processAllTriangles(&callback_, callback_.getAabbMin(), callback_.getAabbMax());
        } else {
            unsigned short qlo[3], qhi[3];
            // The last argument rounds the minimum down and the maximum up, so the quantized box
            // does not lose any of the real one.
            bvh->quantizeWithClamp(qlo, callback_.getAabbMin(), 0);
            bvh->quantizeWithClamp(qhi, callback_.getAabbMax(), 1);
            const KeptLeaves& kept = keep(*meshWrap, *mesh, *bvh, qlo, qhi);

            const btCollisionShape* convex = convexWrap->getCollisionShape();
            const bool isBox = convex->getShapeType() == BOX_SHAPE_PROXYTYPE;
            btTransform boxInMesh = btTransform::getIdentity();
            btScalar allowed = 0;
            if (isBox) {
                boxInMesh = meshWrap->getWorldTransform().inverse() * convexWrap->getWorldTransform();
                // The distance within which a contact could still be made or kept: both margins,
                // the manifold's breaking threshold, the result's own threshold and the slack.
                // Leaving one out could drop triangles that still matter.
                allowed = convex->getMargin() + margin + callback_.m_manifoldPtr->getContactBreakingThreshold() +
                          result->m_closestPointDistanceThreshold + kSlack;
            }
            for (const MeshLeaf& leaf : kept.leaves) {
                // The kept leaves cover a wider region than this query, so each is checked against
                // the actual box. This integer test comes first because it is much cheaper than
                // the separating axes.
                if (!testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, leaf.qlo, leaf.qhi)) continue;
                if (isBox && boxApart(*static_cast<const btBoxShape*>(convex), boxInMesh, leaf.corners, allowed)) continue;
                // Copied because the callback takes a pointer it may write through, and the kept
                // corners must stay intact for later calls.
                btVector3 corners[3] = {leaf.corners[0], leaf.corners[1], leaf.corners[2]};
                callback_.processTriangle(corners, leaf.part, leaf.triangle);
            }
        }
        // Drops points that have moved apart, once all triangles have added theirs. The wrappers
        // are valid only during this call, so the callback must then forget them.
        result->refreshContactPoints();
        callback_.clearWrapperData();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return btScalar(1);  // the world runs without continuous collision
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (callback_.m_manifoldPtr) manifolds.push_back(callback_.m_manifoldPtr);
    }

private:
    /// The leaves around the query box [qlo, qhi], gathered again when it leaves them or the mesh
    /// object was given another shape.
    const KeptLeaves& keep(const btCollisionObjectWrapper& meshWrap, const btBvhTriangleMeshShape& mesh, const btOptimizedBvh& bvh,
                           const unsigned short qlo[3], const unsigned short qhi[3]) {
        if (!kept_) kept_ = std::make_unique<KeptLeaves>();
        KeptLeaves& k = *kept_;
        // Compared along with the address, since a new shape could be allocated where the old one
        // was.
        const int revision = meshWrap.getCollisionObject()->getUpdateRevisionInternal();
        bool inside = k.shape == &mesh && k.shapeRevision == revision;
        for (int i = 0; i < 3 && inside; ++i) inside = qlo[i] >= k.qlo[i] && qhi[i] <= k.qhi[i];
        if (inside) return k;
        k.shape = &mesh;
        k.shapeRevision = revision;
        const btVector3 grow(kKeepAround, kKeepAround, kKeepAround);
        // Grown in metres before quantizing, so the extra room is the same whatever the tree's
        // resolution.
        bvh.quantizeWithClamp(k.qlo, callback_.getAabbMin() - grow, 0);
        bvh.quantizeWithClamp(k.qhi, callback_.getAabbMax() + grow, 1);
        k.leaves.clear();
        const btStridingMeshInterface& triangles = *const_cast<btBvhTriangleMeshShape&>(mesh).getMeshInterface();
        keepLeaves(bvh, triangles, k.qlo, k.qhi, k.leaves);
        return k;
    }

    // Obtains the pair's manifold when constructed and releases it when destroyed, so contact
    // points last from step to step as long as the algorithm does.
    btConvexTriangleCallback callback_;
    std::unique_ptr<KeptLeaves> kept_;
    bool swapped_;
};

}  // namespace

btCollisionAlgorithm* ConvexMeshCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                     const btCollisionObjectWrapper* body0,
                                                                     const btCollisionObjectWrapper* body1) {
    // The dispatcher owns this memory. Bullet runs the destructor and returns the block when the
    // pair ends.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexMeshAlgorithm));
    return new (mem) ConvexMeshAlgorithm(ci, body0, body1, m_swapped);
}

void ConvexMeshContacts::registerOn(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
    // Bullet's pool hands out blocks of its largest algorithm's size, unchecked in a release build.
    auto* pool = config.getCollisionAlgorithmPool();
    // Returning here leaves the dispatcher's existing algorithms for these pairs in place.
    if (!pool || pool->getElementSize() < static_cast<int>(sizeof(ConvexMeshAlgorithm))) return;
    for (int convex : {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE}) {
        // The dispatcher looks creators up by the ordered pair of shape types, so both orders are
        // registered. It stores the pointers, so this object must outlive the dispatcher's use of
        // them.
        dispatcher.registerCollisionCreateFunc(convex, TRIANGLE_MESH_SHAPE_PROXYTYPE, &convexFirst);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, convex, &meshFirst);
    }
}

}  // namespace cs
