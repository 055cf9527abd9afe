#include "core/physics/internal/Raycast.h"

#include <cmath>

namespace cs {

namespace {

/// Adds the compound child index to what Bullet's own per-shape test reports.
struct ChildTagger : btCollisionWorld::RayResultCallback {
    ChildTagger(RayQuery& q, int child) : query(q), index(child) { m_closestHitFraction = q.m_closestHitFraction; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, index};
        if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
        const btScalar f = query.addSingleResult(r, normalInWorldSpace);
        m_closestHitFraction = query.m_closestHitFraction;
        return f;
    }
    RayQuery& query;
    int index;
};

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
    const btVector3 d = inv.getBasis() * (q.to - q.from);
    btScalar tMin = -BT_LARGE_FLOAT, tMax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -half[i] || o[i] > half[i]) return;
            continue;
        }
        btScalar t1 = (-half[i] - o[i]) / d[i];
        btScalar t2 = (half[i] - o[i]) / d[i];
        btScalar s = -1;  // entering through the low face
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tMin) tMin = t1, axis = i, sign = s;
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return;
    }
    if (axis < 0 || tMin <= 0 || tMin > 1) return;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    report(q, object, child, tMin, t.getBasis() * n);
}

void raySphere(RayQuery& q, const btCollisionObject* object, int child, btScalar radius, const btTransform& t) {
    const btVector3 m = q.from - t.getOrigin();
    const btVector3 d = q.to - q.from;
    const btScalar a = d.length2();
    const btScalar c = m.length2() - radius * radius;
    if (a <= 0 || c <= 0) return;  // a point ray, or starting inside
    const btScalar b = m.dot(d);
    const btScalar disc = b * b - a * c;
    if (b > 0 || disc < 0) return;
    const btScalar f = (-b - std::sqrt(disc)) / a;
    if (f <= 0 || f > 1) return;
    report(q, object, child, f, (m + d * f) / radius);
}

void rayShape(RayQuery& q, btCollisionObject* object, int child, const btCollisionShape* shape, const btTransform& t) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: rayBox(q, object, child, *static_cast<const btBoxShape*>(shape), t); return;
        case SPHERE_SHAPE_PROXYTYPE: raySphere(q, object, child, static_cast<const btSphereShape*>(shape)->getRadius(), t); return;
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
        if (!query.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& t = object->getWorldTransform();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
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
    world.getBroadphase()->rayTest(query.from, query.to, cb, btVector3(0, 0, 0), btVector3(0, 0, 0));
}

}  // namespace cs
