#include "core/physics/internal/MeshContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <cstdio>

namespace cs {

namespace {

// GJK stops within its tolerance of the true distance and only ever above it; a millimetre covers
// that and the rounding of the test below.
constexpr btScalar kSlack = 0.001f;  // m

/// Bullet's box-triangle algorithm behind a plane test. No member of its own: it lives in the
/// dispatcher's pool, sized for Bullet's algorithms.
class BoxTriangleAlgorithm : public btConvexConvexAlgorithm {
public:
    using btConvexConvexAlgorithm::btConvexConvexAlgorithm;

    void processCollision(const btCollisionObjectWrapper* boxWrap, const btCollisionObjectWrapper* triangleWrap,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        if (separated(boxWrap, triangleWrap, result)) return;
        btConvexConvexAlgorithm::processCollision(boxWrap, triangleWrap, info, result);
    }

private:
    [[nodiscard]] bool separated(const btCollisionObjectWrapper* boxWrap, const btCollisionObjectWrapper* triangleWrap,
                                 const btManifoldResult* result) {
        const btPersistentManifold* manifold = getManifold();
        if (!manifold) return false;
        const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
        const auto* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
        const btTransform& tt = triangleWrap->getWorldTransform();
        const btVector3 v[3] = {tt * triangle->m_vertices1[0], tt * triangle->m_vertices1[1], tt * triangle->m_vertices1[2]};
        const btTransform& bt = boxWrap->getWorldTransform();
        const btVector3 u[3] = {bt.getBasis().getColumn(0), bt.getBasis().getColumn(1), bt.getBasis().getColumn(2)};
        const btVector3 half = box->getHalfExtentsWithoutMargin();
        const btVector3& centre = bt.getOrigin();
        const btScalar allowed = box->getMargin() + triangle->getMargin() + manifold->getContactBreakingThreshold() +
                                 result->m_closestPointDistanceThreshold + kSlack;
        // Whether the shapes' projections on an axis lie further apart than allowed (the axis need
        // not be of unit length: the gap and the allowance are compared in its units).
        const auto apart = [&](const btVector3& axis) {
            const btScalar len2 = axis.length2();
            if (!(len2 > btScalar(1e-12))) return false;
            const btScalar c = axis.dot(centre);
            const btScalar r = std::fabs(axis.dot(u[0])) * half.x() + std::fabs(axis.dot(u[1])) * half.y() + std::fabs(axis.dot(u[2])) * half.z();
            const btScalar p0 = axis.dot(v[0]), p1 = axis.dot(v[1]), p2 = axis.dot(v[2]);
            const btScalar lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
            const btScalar gap = std::max(lo - (c + r), (c - r) - hi);
            return gap > btScalar(0) && gap * gap > allowed * allowed * len2;
        };
        const btVector3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
        bool out = apart(e[0].cross(e[1])) || apart(u[0]) || apart(u[1]) || apart(u[2]);
        for (int i = 0; i < 3 && !out; ++i)
            for (int j = 0; j < 3 && !out; ++j) out = apart(e[i].cross(u[j]));
        return out;
    }
};

static_assert(sizeof(BoxTriangleAlgorithm) == sizeof(btConvexConvexAlgorithm), "the algorithm must fit Bullet's pool");

}  // namespace

BoxTriangleCreateFunc::BoxTriangleCreateFunc(btCollisionConfiguration& config) : CreateFunc(nullptr) {
    auto* own = dynamic_cast<btConvexConvexAlgorithm::CreateFunc*>(
        config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE));
    btAssert(own && "the configuration must test boxes against triangles with Bullet's convex algorithm");
    if (own) {
        m_pdSolver = own->m_pdSolver;
        m_numPerturbationIterations = own->m_numPerturbationIterations;
        m_minimumPointsPerturbationThreshold = own->m_minimumPointsPerturbationThreshold;
    }
}

btCollisionAlgorithm* BoxTriangleCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                      const btCollisionObjectWrapper* body0,
                                                                      const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
    return new (mem) BoxTriangleAlgorithm(ci.m_manifold, ci, body0, body1, m_pdSolver, m_numPerturbationIterations,
                                          m_minimumPointsPerturbationThreshold);
}

void BoxTriangleCreateFunc::registerOn(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, this);
}

}  // namespace cs
