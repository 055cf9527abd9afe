/*
 * Casts a ray through Bullet's broadphase and passes the hits to a RayQuery. Each candidate object
 * is filtered first, then a compound is split into its children, and each shape goes to a direct
 * box, sphere or quantized-mesh test or to Bullet's general one. Hits are fractions of the way
 * from query.from to query.to, with normals in world space. The tests share the query's closest
 * hit fraction, which lets them discard anything farther than what is already found.
 */
#include "core/physics/internal/Raycast.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include <cmath>

namespace cs {

namespace {

/// Adds the compound child index to what Bullet's own per-shape test reports.
struct ChildTagger : btCollisionWorld::RayResultCallback {
    // Starting from the query's fraction lets Bullet skip hits beyond the closest one so far.
    ChildTagger(RayQuery& q, int child) : query(q), index(child) { m_closestHitFraction = q.m_closestHitFraction; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, index};
        // Bullet reports a convex hit without shape info, so the child index is put in the
        // triangle slot with part −1. Info that is already present is kept. The local struct lives
        // only for this call, so the query must not keep its address.
        if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
        const btScalar f = query.addSingleResult(r, normalInWorldSpace);
        // Bullet reads the fraction of the callback it was given, so the query's value is copied
        // back after each hit.
        m_closestHitFraction = query.m_closestHitFraction;
        return f;
    }
    RayQuery& query;
    int index;
};

// Common exit of the box and sphere tests. A hit at the same distance as the closest one is
// dropped, so the earlier one stays, and a child of −1 means the object is not a compound and
// sends no shape info.
void report(RayQuery& q, const btCollisionObject* object, int child, btScalar fraction, const btVector3& worldNormal) {
    if (fraction >= q.m_closestHitFraction) return;
    btCollisionWorld::LocalShapeInfo info{-1, child};
    btCollisionWorld::LocalRayResult r(object, child >= 0 ? &info : nullptr, worldNormal, fraction);
    q.addSingleResult(r, true);
}

/// Ray against a box centred on its transform: the slab test. A ray starting inside reports nothing.
void rayBox(RayQuery& q, const btCollisionObject* object, int child, const btBoxShape& box, const btTransform& t) {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btTransform inv = t.inverse();
    const btVector3 o = inv * q.from;
    // The direction is left unnormalised, so the slab distances below come out directly as
    // fractions of the ray.
    const btVector3 d = inv.getBasis() * (q.to - q.from);
    btScalar tMin = -BT_LARGE_FLOAT, tMax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // the slab, and otherwise the axis sets no limit. This also avoids dividing by almost
        // zero.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -half[i] || o[i] > half[i]) return;
            continue;
        }
        btScalar t1 = (-half[i] - o[i]) / d[i];
        btScalar t2 = (half[i] - o[i]) / d[i];
        btScalar s = -1;  // entering through the low face
        // A negative direction meets the high face first, so the bounds swap and the normal points
        // the positive way.
        if (t1 > t2) std::swap(t1, t2), s = 1;
        // The last slab entered decides the face that is hit. If that entry comes after the ray
        // has left another slab, it misses the box.
        if (t1 > tMin) tMin = t1, axis = i, sign = s;
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return;
    }
    // Rejects a ray that starts inside or on the box, one that has the box behind it and one that
    // ends short of it. With half extent 1, a ray from x = −3 to x = 1 through the centre enters
    // at (−1 + 3) / 4 = 0.5 with normal −x.
    if (axis < 0 || tMin <= 0 || tMin > 1) return;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    report(q, object, child, tMin, t.getBasis() * n);
}

// Solves |m + d·f| = radius as a quadratic in f, with b holding half the linear term so the
// factors of 2 and 4 drop out. For radius 1, m = (−3, 0, 0) and d = (4, 0, 0): a = 16, b = −12, c
// = 8, disc = 16, so f = (12 − 4) / 16 = 0.5.
void raySphere(RayQuery& q, const btCollisionObject* object, int child, btScalar radius, const btTransform& t) {
    const btVector3 m = q.from - t.getOrigin();
    const btVector3 d = q.to - q.from;
    const btScalar a = d.length2();
    const btScalar c = m.length2() - radius * radius;
    if (a <= 0 || c <= 0) return;  // a point ray, or starting inside
    const btScalar b = m.dot(d);
    const btScalar disc = b * b - a * c;
    // From outside, a positive b means the ray heads away from the centre, and a negative
    // discriminant means its line passes the sphere by.
    if (b > 0 || disc < 0) return;
    const btScalar f = (-b - std::sqrt(disc)) / a;
    if (f <= 0 || f > 1) return;
    report(q, object, child, f, (m + d * f) / radius);
}

/// Reports a triangle hit the way Bullet's own mesh ray test does: the normal turned into world space.
struct MeshRay : btTriangleRaycastCallback {
    // The end points are in the mesh's local space, while the stored basis turns hit normals back
    // to world space.
    MeshRay(const btVector3& from, const btVector3& to, RayQuery& q, const btCollisionObject* o, const btTransform& t)
        : btTriangleRaycastCallback(from, to, q.m_flags), query(q), object(o), basis(t.getBasis()) {
        m_hitFraction = q.m_closestHitFraction;
    }
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo info{part, triangle};
        btCollisionWorld::LocalRayResult r(object, &info, basis * normalLocal, fraction);
        // Bullet takes the returned fraction as its new limit, so later triangles must be nearer
        // than that.
        return query.addSingleResult(r, true);
    }
    RayQuery& query;
    const btCollisionObject* object;
    btMatrix3x3 basis;
};

/// A ray against a triangle mesh with a quantized tree, giving exactly what Bullet's own ray walk
/// gives, for less. Bullet clips the box of every node whose quantized box overlaps the ray's box
/// against the ray and descends only where the ray passes; a leaf's triangle is tested when both
/// tests pass. The slab test is monotone in the box (a node's box contains its children's, and the
/// rounded slab distances keep that order), so a leaf whose own box passes has ancestors that pass
/// too: walking the tree by the cheap integer overlap alone and clipping only the leaves reaches the
/// same triangles in the same order. Wheel rays are short, so most boxes they overlap are leaves.
bool rayMesh(RayQuery& q, const btCollisionObject* object, const btBvhTriangleMeshShape& shape, const btTransform& t) {
    auto& mesh = const_cast<btBvhTriangleMeshShape&>(shape);
    const btOptimizedBvh* bvh = mesh.getOptimizedBvh();
    // False asks the caller to use Bullet's own test; true means the mesh was handled, whether or
    // not anything was hit.
    if (!bvh || !const_cast<btOptimizedBvh*>(bvh)->isQuantized()) return false;
    const QuantizedNodeArray& nodes = const_cast<btOptimizedBvh*>(bvh)->getQuantizedNodeArray();
    if (nodes.size() == 0) return true;
    // The root's escape index is the size of the whole tree. A leaf stores a triangle there
    // instead, so a tree of one leaf needs its own case.
    const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();

    const btTransform toLocal = t.inverse();
    const btVector3 from = toLocal * q.from, to = toLocal * q.to;
    MeshRay cb(from, to, q, object, t);

    // The ray as Bullet's walk sets it up.
    btVector3 direction = to - from;
    direction.safeNormalize();
    // The direction has unit length, so this is the ray's length and the slab test works in
    // distances, not fractions.
    const btScalar lambdaMax = direction.dot(to - from);
    // A zero component becomes a large finite number instead of infinity, which could turn into
    // NaN when multiplied by zero in the slab test.
    for (int i = 0; i < 3; ++i) direction[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
    const unsigned sign[3] = {direction[0] < 0, direction[1] < 0, direction[2] < 0};
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    unsigned short qlo[3], qhi[3];
    // The last argument rounds the lower corner down and the upper corner up. The integer box can
    // then only grow, so rounding does not lose a node the ray's box touches.
    bvh->quantizeWithClamp(qlo, lo, 0);
    bvh->quantizeWithClamp(qhi, hi, 1);

    const btStridingMeshInterface& triangles = *mesh.getMeshInterface();
    const btVector3& scaling = triangles.getScaling();
    int index = 0;
    const btQuantizedBvhNode* node = &nodes[0];
    while (index < end) {
        const bool overlap = testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node->m_quantizedAabbMin, node->m_quantizedAabbMax) != 0;
        if (node->isLeafNode()) {
            if (overlap) {
                const btVector3 bounds[2] = {bvh->unQuantize(node->m_quantizedAabbMin), bvh->unQuantize(node->m_quantizedAabbMax)};
                btScalar param = 1;
                if (btRayAabb2(from, direction, sign, bounds, param, 0, lambdaMax)) {
                    // The triangle as Bullet's node callback reads it.
                    const unsigned char *vertexBase, *indexBase;
                    int vertexCount, vertexStride, indexStride, faceCount;
                    PHY_ScalarType vertexType, indexType;
                    const int part = node->getPartId(), triangle = node->getTriangleIndex();
                    // The lock returns raw buffers for this mesh part and must be paired with the
                    // unlock after the triangle is tested.
                    triangles.getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase, indexStride,
                                                               faceCount, indexType, part);
                    const unsigned char* face = indexBase + triangle * indexStride;
                    btVector3 corners[3];
                    for (int j = 2; j >= 0; --j) {
                        int v = 0;
                        switch (indexType) {
                            case PHY_SHORT: v = reinterpret_cast<const unsigned short*>(face)[j]; break;
                            case PHY_UCHAR: v = face[j]; break;
                            default: v = static_cast<int>(reinterpret_cast<const unsigned int*>(face)[j]); break;
                        }
                        // The buffers hold unscaled vertices, so the mesh scaling is applied to
                        // each corner here.
                        if (vertexType == PHY_DOUBLE) {
                            const double* p = reinterpret_cast<const double*>(vertexBase + v * vertexStride);
                            corners[j] = btVector3(btScalar(p[0]) * scaling.getX(), btScalar(p[1]) * scaling.getY(), btScalar(p[2]) * scaling.getZ());
                        } else {
                            const float* p = reinterpret_cast<const float*>(vertexBase + v * vertexStride);
                            corners[j] = btVector3(p[0] * scaling.getX(), p[1] * scaling.getY(), p[2] * scaling.getZ());
                        }
                    }
                    cb.processTriangle(corners, part, triangle);
                    triangles.unLockReadOnlyVertexBase(part);
                }
            }
            // A leaf advances by one node whether or not it was hit.
            ++node;
            ++index;
        } else if (overlap) {
            // Nodes are stored depth first, so the next node is this one's first child.
            ++node;
            ++index;
        } else {
            // The escape index counts the nodes of this subtree, itself included: a value of 7
            // jumps over all seven. The pointer and the index must advance together.
            const int escape = node->getEscapeIndex();
            node += escape;
            index += escape;
        }
    }
    return true;
}

void rayShape(RayQuery& q, btCollisionObject* object, int child, const btCollisionShape* shape, const btTransform& t) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: rayBox(q, object, child, *static_cast<const btBoxShape*>(shape), t); return;
        case SPHERE_SHAPE_PROXYTYPE: raySphere(q, object, child, static_cast<const btSphereShape*>(shape)->getRadius(), t); return;
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            // Only a mesh that is the object's own shape takes the short walk. A mesh inside a
            // compound, or one whose tree is not quantized, falls through to Bullet's test.
            if (child < 0 && rayMesh(q, object, *static_cast<const btBvhTriangleMeshShape*>(shape), t)) return;
            [[fallthrough]];
        default: {
            btTransform from, to;
            from.setIdentity();
            to.setIdentity();
            from.setOrigin(q.from);
            to.setOrigin(q.to);
            if (child >= 0) {
                ChildTagger tagger(q, child);
                btCollisionWorld::rayTestSingle(from, to, object, shape, t, tagger);
            } else {
                btCollisionWorld::rayTestSingle(from, to, object, shape, t, q);
            }
        }
    }
}

struct BroadphaseRay : btBroadphaseRayCallback {
    explicit BroadphaseRay(RayQuery& q) : query(q) {
        btVector3 dir = q.to - q.from;
        // Normalising divides by the length, so the ray's end points must differ.
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(q.to - q.from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than fraction zero, so further objects need no test.
        if (query.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The query's filter runs before any shape work; returning true moves on to the next
        // candidate.
        if (!query.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& t = object->getWorldTransform();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // Each child is tested at its own world pose, and its index goes along so that the hit
            // can be traced back to a single collider.
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                rayShape(query, object, i, compound->getChildShape(i), t * compound->getChildTransform(i));
        } else {
            rayShape(query, object, -1, shape, t);
        }
        return true;
    }
    RayQuery& query;
};

}  // namespace

void castRay(btCollisionWorld& world, RayQuery& query) {
    BroadphaseRay cb(query);
    // The two zero vectors give the ray no thickness in the broadphase.
    world.getBroadphase()->rayTest(query.from, query.to, cb, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

}  // namespace cs
