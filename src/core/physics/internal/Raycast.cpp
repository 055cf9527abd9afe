#include "core/physics/internal/Raycast.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include <cmath>

#include "core/physics/internal/MeshTree.h"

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

/// A ray in a mesh's space, set up the way Bullet's tree walk sets it up.
struct LocalRay {
    LocalRay(const RayQuery& q, const btTransform& toLocal, const btOptimizedBvh& bvh) : from(toLocal * q.from), to(toLocal * q.to) {
        direction = to - from;
        direction.safeNormalize();
        lambdaMax = direction.dot(to - from);
        for (int i = 0; i < 3; ++i) direction[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
        for (int i = 0; i < 3; ++i) sign[i] = direction[i] < 0;
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        bvh.quantizeWithClamp(qlo, lo, 0);
        bvh.quantizeWithClamp(qhi, hi, 1);
    }
    /// Whether the ray passes through a leaf's box: its quantized box overlaps the ray's, and the
    /// ray clipped against it is not empty.
    [[nodiscard]] bool passes(const btOptimizedBvh& bvh, const unsigned short* lo, const unsigned short* hi) const {
        if (!testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, lo, hi)) return false;
        const btVector3 bounds[2] = {bvh.unQuantize(lo), bvh.unQuantize(hi)};
        btScalar param = 1;
        return btRayAabb2(from, direction, sign, bounds, param, 0, lambdaMax);
    }
    btVector3 from, to, direction;
    btScalar lambdaMax;
    unsigned sign[3];
    unsigned short qlo[3], qhi[3];
};

/// A ray against a triangle mesh with a quantized tree, giving exactly what Bullet's own ray walk
/// gives, for less. Bullet clips the box of every node whose quantized box overlaps the ray's box
/// against the ray and descends only where the ray passes; a leaf's triangle is tested when both
/// tests pass. The slab test is monotone in the box (a node's box contains its children's, and the
/// rounded slab distances keep that order), so a leaf whose own box passes has ancestors that pass
/// too: walking the tree by the cheap integer overlap alone and clipping only the leaves reaches the
/// same triangles in the same order. Wheel rays are short, so most boxes they overlap are leaves.
bool rayMesh(RayQuery& q, const btCollisionObject* object, const btBvhTriangleMeshShape& shape, const btTransform& t) {
    const btOptimizedBvh* bvh = quantizedTree(&shape);
    if (!bvh) return false;
    const LocalRay ray(q, t.inverse(), *bvh);
    MeshRay cb(ray.from, ray.to, q, object, t);
    const btStridingMeshInterface& triangles = *const_cast<btBvhTriangleMeshShape&>(shape).getMeshInterface();
    walkLeaves(*bvh, ray.qlo, ray.qhi, [&](const btQuantizedBvhNode& node) {
        if (!ray.passes(*bvh, node.m_quantizedAabbMin, node.m_quantizedAabbMax)) return;
        btVector3 corners[3];
        readTriangle(triangles, node.getPartId(), node.getTriangleIndex(), corners);
        cb.processTriangle(corners, node.getPartId(), node.getTriangleIndex());
    });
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

/// The ray against every shape of one collision object.
void rayObject(RayQuery& q, btCollisionObject* object) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& t = object->getWorldTransform();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            rayShape(q, object, i, compound->getChildShape(i), t * compound->getChildTransform(i));
    } else {
        rayShape(q, object, -1, shape, t);
    }
}

struct BroadphaseRay : btBroadphaseRayCallback {
    explicit BroadphaseRay(RayQuery& q) : query(q) {
        btVector3 dir = q.to - q.from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(q.to - q.from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (query.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (query.needsCollision(object->getBroadphaseHandle())) rayObject(query, object);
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

namespace {

bool inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
    return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
           hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

/// The box around box [lo, hi] turned by t, grown by 1 cm (more than the rounding of the turn).
void turnedBox(const btTransform& t, const btVector3& lo, const btVector3& hi, btVector3& outLo, btVector3& outHi) {
    outLo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    outHi = -outLo;
    for (int i = 0; i < 8; ++i) {
        const btVector3 p = t * btVector3((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        outLo.setMin(p);
        outHi.setMax(p);
    }
    const btVector3 slack(0.01f, 0.01f, 0.01f);
    outLo -= slack;
    outHi += slack;
}

/// Keeps in a region the static colliders whose broadphase boxes overlap it.
struct RegionGather : btBroadphaseAabbCallback {
    RegionGather(WheelRegion& r, const RayQuery& q) : region(r), query(q) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const CollisionLink* link = linkOf(object);
        if (!link || link->mover || !query.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btOptimizedBvh* bvh = quantizedTree(shape);
        if (!bvh) {
            region.others.push_back({object, proxy->m_aabbMin, proxy->m_aabbMax});
            return true;
        }
        // The region's box in the mesh's space, quantized: every ray inside the region has its
        // quantized box inside this one, so every leaf its walk would reach is kept.
        const btTransform& t = object->getWorldTransform();
        const btTransform toLocal = t.inverse();
        btVector3 lo, hi;
        turnedBox(toLocal, region.lo, region.hi, lo, hi);
        unsigned short qlo[3], qhi[3];
        bvh->quantizeWithClamp(qlo, lo, 0);
        bvh->quantizeWithClamp(qhi, hi, 1);
        WheelRegion::Mesh mesh;
        mesh.object = object;
        mesh.toLocal = toLocal;
        mesh.first = static_cast<int>(region.leaves.size());
        const btStridingMeshInterface& triangles =
            *const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape))->getMeshInterface();
        keepLeaves(*bvh, triangles, qlo, qhi, region.leaves);
        mesh.end = static_cast<int>(region.leaves.size());
        if (mesh.end == mesh.first) return true;
        unsigned short ulo[3] = {0xFFFF, 0xFFFF, 0xFFFF}, uhi[3] = {0, 0, 0};
        for (int i = mesh.first; i < mesh.end; ++i)
            for (int k = 0; k < 3; ++k) {
                ulo[k] = std::min(ulo[k], region.leaves[static_cast<size_t>(i)].qlo[k]);
                uhi[k] = std::max(uhi[k], region.leaves[static_cast<size_t>(i)].qhi[k]);
            }
        turnedBox(t, bvh->unQuantize(ulo), bvh->unQuantize(uhi), mesh.lo, mesh.hi);
        region.meshes.push_back(mesh);
        return true;
    }
    WheelRegion& region;
    const RayQuery& query;
};

}  // namespace

void castRayNear(btCollisionWorld& world, RayQuery& query, WheelRegion& region, std::uint64_t staticRevision,
                 const btVector3& ahead, btScalar margin, const std::vector<MoverBox>& movers) {
    btVector3 lo = query.from, hi = query.from;
    lo.setMin(query.to);
    hi.setMax(query.to);
    if (!region.valid || region.revision != staticRevision || region.mask != query.mask || !inside(lo, hi, region.lo, region.hi)) {
        const btVector3 m(margin, margin, margin);
        region.valid = true;
        region.revision = staticRevision;
        region.mask = query.mask;
        region.lo = lo - m;
        region.hi = hi + m;
        if (std::isfinite(ahead.x()) && std::isfinite(ahead.y()) && std::isfinite(ahead.z())) {
            region.lo.setMin(lo + ahead - m);
            region.hi.setMax(hi + ahead + m);
        }
        region.meshes.clear();
        region.leaves.clear();
        region.others.clear();
        RegionGather gather(region, query);
        world.getBroadphase()->aabbTest(region.lo, region.hi, gather);
    }

    // The same tests castRay makes, on what may lie along this ray.
    for (const WheelRegion::Mesh& mesh : region.meshes) {
        // A ray that passes through none of the kept leaves' boxes has none of their triangles to test.
        if (!TestAabbAgainstAabb2(lo, hi, mesh.lo, mesh.hi)) continue;
        const btOptimizedBvh& bvh = *quantizedTree(mesh.object->getCollisionShape());
        const LocalRay ray(query, mesh.toLocal, bvh);
        MeshRay cb(ray.from, ray.to, query, mesh.object, mesh.object->getWorldTransform());
        for (int i = mesh.first; i < mesh.end; ++i) {
            WheelRegion::Leaf& leaf = region.leaves[static_cast<size_t>(i)];
            if (ray.passes(bvh, leaf.qlo, leaf.qhi)) cb.processTriangle(leaf.corners, leaf.part, leaf.triangle);
        }
    }
    for (const WheelRegion::Other& other : region.others)
        if (TestAabbAgainstAabb2(lo, hi, other.lo, other.hi)) rayObject(query, other.object);
    for (const MoverBox& mover : movers)
        if (TestAabbAgainstAabb2(lo, hi, mover.lo, mover.hi) && query.needsCollision(mover.object->getBroadphaseHandle()))
            rayObject(query, mover.object);
}

}  // namespace cs
