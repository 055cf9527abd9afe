// Building colliders and bodies: shapes, compounds, mass properties and the sprung mass of wheels.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/foundation/Log.h"
#include "core/physics/Collider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/World.h"

namespace cs {

namespace {

// Erases each entry equal to the value and keeps the others in their order; a value that is not in
// the list changes nothing. The order of a body's children matters, because rebuildBody takes
// friction and bounciness from the first one.
template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

/// Bullet's damping factor d keeps (1 − d)^t of the velocity after t seconds; drag is a rate.
float dampingFromDrag(float drag) {
    // The negated test also turns a NaN drag into no damping. For a drag of 0.5 the next line
    // gives 1 − e^−0.5 ≈ 0.393, so about 0.607 of the velocity is left after one second.
    if (!(drag > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

}  // namespace

// Flattens the local poses that place a collider on its body: ten floats for each object from
// `from` up to, but not including, the body's object, then three for the body's scale. A collider
// on the body's own object gives 3 floats, one on a direct child 13. If the body's object is not
// an ancestor, the walk ends at the root.
void poseChain(const SceneObject& from, const SceneObject& bodyObject, std::vector<float>& out) {
    out.clear();
    for (const SceneObject* o = &from; o && o != &bodyObject; o = o->parent()) {
        const Transform& t = o->transform();
        const Vec3& p = t.localPosition();
        const Quat& q = t.localRotation();
        const Vec3& s = t.localScale();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z});
    }
    // The body's own position and rotation are left out because they carry its colliders along
    // unchanged, while its scale alters their offsets.
    const Vec3& s = bodyObject.transform().localScale();
    out.insert(out.end(), {s.x, s.y, s.z});
}

// Gives a collider its own Bullet object, either fixed in the world or following a body. The shape
// must be built first: the Bullet object only borrows the pointer that the collider state owns.
void PhysicsWorld::Impl::addStandalone(ColliderState& c) {
    Collider& col = *c.owner;
    SceneObject& o = col.object();
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserPointer(&c.link);
    c.object->setFriction(col.friction);
    c.object->setRestitution(std::clamp(col.bounciness, 0.0f, 1.0f));
    int flags = c.object->getCollisionFlags();
    if (col.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.link.collider = &col;
    c.link.layer = o.layer();
    c.link.queryLayers = layerBit(o.layer());
    c.link.trigger = col.isTrigger;
    c.link.dynamic = false;
    if (c.attached) {
        // A trigger riding on a body: placed from the body's pose before every sub-step.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        c.link.kind = CollisionLink::Kind::Follower;
        c.link.body = c.attached;
        c.link.mover = true;
        c.object->setActivationState(DISABLE_DEACTIVATION);
        const Transform& bt = c.attached->owner->object().transform();
        // Bullet puts a body's origin at its centre of mass, so the offset is measured from there
        // and not from the scene object. With the centre of mass at y = −0.5 and no rotation, a
        // trigger at the object's origin gets a local y of +0.5.
        const btTransform bodyT = phys::bt(bt.position(), bt.rotation()) *
                                  btTransform(btQuaternion::getIdentity(), phys::bt(c.attached->com));
        const btTransform mine = phys::bt(o.transform().transformPoint(col.center), o.transform().rotation());
        c.localToBody = bodyT.inverse() * mine;
        poseChain(o, c.attached->owner->object(), c.chain);
        c.object->setWorldTransform(c.attached->body->getWorldTransform() * c.localToBody);
        c.attached->followers.push_back(&c);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.link.kind = CollisionLink::Kind::Static;
        c.link.body = nullptr;
        c.link.mover = false;
        c.syncedPosition = o.transform().position();
        c.syncedRotation = o.transform().rotation();
        c.object->setWorldTransform(phys::bt(o.transform().transformPoint(col.center), c.syncedRotation));
        // Asleep, so that Bullet leaves its box alone (the world refreshes only active objects'
        // boxes; syncFromScene moves a static that code moved) and its broadphase proxy settles
        // among the fixed ones. A body touching it still collides with it: one side awake is enough.
        c.object->setActivationState(ISLAND_SLEEPING);
        ++staticRevision;
    }
    c.object->setCollisionFlags(flags);
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.inWorld = true;
}

// Undoes addStandalone. detachCollider also calls it for compound children, which have no object
// of their own in the world. The world and the body's follower list hold plain pointers, so both
// let go before the object is destroyed.
void PhysicsWorld::Impl::removeStandalone(ColliderState& c) {
    if (c.inWorld && c.link.kind == CollisionLink::Kind::Static) ++staticRevision;
    if (c.inWorld) world.removeCollisionObject(c.object.get());
    c.inWorld = false;
    if (c.link.kind == CollisionLink::Kind::Follower && c.link.body) eraseValue(c.link.body->followers, &c);
    c.link.body = nullptr;
    c.object.reset();
}

// Takes a collider out of whichever form it has and leaves it unattached and invalid, ready for
// another build. A follower also has `attached` set, so it is the child index that marks a part of
// the compound.
void PhysicsWorld::Impl::detachCollider(ColliderState& c) {
    if (c.childIndex >= 0 && c.attached) {
        BodyState& b = *c.attached;
        // The compound points at this shape, which is about to change: the body leaves Bullet
        // until it is rebuilt.
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
        eraseValue(b.children, &c);
        b.compoundDirty = true;
    }
    removeStandalone(c);
    c.childIndex = -1;
    c.attached = nullptr;
    c.valid = false;
}

// Builds the shape and then takes one of two paths: a solid collider on a body joins that body's
// compound, while a trigger or a collider without a body becomes a standalone object. `attached`
// must be set beforehand. An invalid shape ends in neither.
void PhysicsWorld::Impl::buildCollider(ColliderState& c) {
    Collider& col = *c.owner;
    SceneObject& o = col.object();
    const ShapeDesc d = col.shapeDesc();
    const Vec3 scale = o.transform().lossyScale();
    BodyState* body = c.attached;
    const bool dynamicBody = body && !body->owner->isKinematic && !col.isTrigger;
    // Records what the shape is made from, before the build, so a failed attempt leaves its inputs
    // on record too. Mesh data is identified by address, counts and revision, not by its contents.
    c.key = ShapeKey{d.kind, d.size, d.radius, d.height, d.axis, d.vertices ? d.vertices->data() : nullptr,
                     d.vertices ? d.vertices->size() : 0, d.triangles ? d.triangles->size() : 0, d.meshRevision, scale};
    c.builtTrigger = col.isTrigger;
    c.builtCenter = col.center;
    c.builtFriction = col.friction;
    c.builtBounciness = col.bounciness;
    c.valid = buildShape(d, scale, dynamicBody, o, c.shape, c.storage);
    if (!c.valid) return;
    if (body && !col.isTrigger) {
        if (body->inWorld) world.removeRigidBody(body->body.get());
        body->inWorld = false;
        body->children.push_back(&c);
        body->compoundDirty = true;
        // Provisional until rebuildBody numbers the children again. If A, B, C hold 0, 1, 2 and A
        // is detached, a new D gets 2 as well, the same as C.
        c.childIndex = static_cast<int>(body->children.size()) - 1;
        return;
    }
    addStandalone(c);
}

// Compares the component's fields with the values last applied. Drag and gravity go straight to
// Bullet, while mass, kinematic state and centre of mass only mark the body dirty, since they
// change the compound or the inertia.
void PhysicsWorld::Impl::applyBodySettings(BodyState& b) {
    RigidBody& rb = *b.owner;
    if (rb.mass != b.appliedMass || rb.isKinematic != b.appliedKinematic || rb.automaticCenterOfMass != b.appliedAutoCom ||
        (!rb.automaticCenterOfMass && !(rb.localCenterOfMass == b.appliedCom)))
        b.compoundDirty = true;
    if (rb.drag != b.appliedDrag || rb.angularDrag != b.appliedAngularDrag) {
        b.body->setDamping(dampingFromDrag(rb.drag), dampingFromDrag(rb.angularDrag));
        b.appliedDrag = rb.drag;
        b.appliedAngularDrag = rb.angularDrag;
    }
    // A dirty body is skipped here because rebuildBody applies the gravity setting itself.
    if (rb.useGravity != b.appliedGravity && !b.compoundDirty) {
        b.appliedGravity = rb.useGravity;
        int flags = b.body->getFlags();
        // The flag only stops the world from assigning its gravity; the body keeps the value it
        // has, so that is set as well.
        if (rb.useGravity) b.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY), b.body->setGravity(world.getGravity());
        else b.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY), b.body->setGravity(btVector3(0, 0, 0));
        // A sleeping body would otherwise hang in place after its gravity is switched on.
        b.body->activate(true);
    }
}

// Rebuilds the compound, mass and flags from the scene pose and puts the body back into the world.
// Velocities are kept, apart from the correction for a moved centre of mass. Followers, wheel
// mounts and sprung masses are renewed here too, since they depend on the result.
void PhysicsWorld::Impl::rebuildBody(BodyState& b) {
    RigidBody& authored = *b.owner;
    btRigidBody& rb = *b.body;
    if (b.inWorld) world.removeRigidBody(&rb);
    b.inWorld = false;

    SceneObject& o = authored.object();
    const Vec3 p = o.transform().position();
    const Quat q = o.transform().rotation();
    const Quat qInv = q.inverse();

    // Children in the body object's frame (unscaled metres), and the volume-weighted centre.
    struct Placed {
        ColliderState* c;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Placed> placed;
    Vec3 centroid{};
    float volume = 0;
    for (ColliderState* c : b.children) {
        const Transform& ct = c->owner->object().transform();
        const Placed pl{c, qInv * (ct.transformPoint(c->owner->center) - p), qInv * ct.rotation()};
        const float v = shapeVolume(*c->shape);
        poseChain(c->owner->object(), o, c->chain);
        // Volumes act as weights: 1 m³ at x = 0 and 3 m³ at x = 4 put the centre at 12 / 4 = 3.
        centroid += pl.position * v;
        volume += v;
        placed.push_back(pl);
    }
    const Vec3 oldCom = b.com;
    b.com = authored.automaticCenterOfMass ? (volume > 0 ? centroid / volume : Vec3{}) : authored.localCenterOfMass;
    if (!b.com.isFinite()) b.com = Vec3{};

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(placed.size()));
    for (size_t i = 0; i < placed.size(); ++i) {
        // Shifted by the centre of mass, so that the compound's origin lies on it. The compound
        // does not own the child shapes; the collider states do.
        compound->addChildShape(phys::bt(placed[i].position - b.com, placed[i].rotation), placed[i].c->shape.get());
        placed[i].c->childIndex = static_cast<int>(i);
    }

    float mass = authored.mass;
    // Written so that NaN fails as well as zero and negative values. The warning is given once per
    // body, and a kinematic body gets none because its mass is not used.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (!b.warnedMass && !authored.isKinematic) {
            b.warnedMass = true;
            Log::warning("physics", "RigidBody " + o.path() + ": mass must be above 0 kg, got " + std::to_string(mass) +
                                        "; using 1 kg");
        }
        mass = 1.0f;
    }
    btVector3 inertia(0, 0, 0);
    if (!authored.isKinematic) {
        // A solid ball has an inertia of 0.4·m·r², which at r = 0.5 is 0.1·m.
        if (placed.empty()) inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a 0.5 m ball
        else compound->calculateLocalInertia(mass, inertia);
        // Bullet treats a zero inertia as no rotation about that axis, and a tiny one makes the
        // body spin wildly. For 1000 kg the floor is 0.1 kg·m².
        for (int i = 0; i < 3; ++i) inertia[i] = std::max(inertia[i], btScalar(1e-4) * mass);
    }

    // Keep the object where it is; the centre of mass moves under it.
    const btTransform t = phys::bt(p, q) * btTransform(btQuaternion::getIdentity(), phys::bt(b.com));
    // Read before the new transform overwrites it; the velocity correction below needs both
    // centres.
    const btVector3 oldComWorld = rb.getWorldTransform().getOrigin();
    const bool hadPose = b.appliedMass >= 0;
    // The body must point at the new compound before the next line frees the old one.
    rb.setCollisionShape(compound.get());
    b.compound = std::move(compound);
    rb.setMassProps(authored.isKinematic ? 0.0f : mass, inertia);
    rb.setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the step between this pose and the current
    // one, so a stale pose would count as motion.
    rb.setInterpolationWorldTransform(t);
    // Bullet's linear velocity belongs to the centre of mass, so a new centre on a spinning body
    // needs ω × shift added. Turning at 2 rad/s about y with a shift of 1 m along x adds −2 m/s
    // along z.
    if (hadPose && !(oldCom == b.com) && !authored.isKinematic)
        rb.setLinearVelocity(rb.getLinearVelocity() + rb.getAngularVelocity().cross(t.getOrigin() - oldComWorld));
    rb.updateInertiaTensor();
    // setMassProps marks a body of zero mass as static, so both flags are cleared after it and
    // only the kinematic one is put back.
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (authored.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    const bool awake = authored.isKinematic || b.neverSleep || !b.wheels.empty();
    // Forced, because the plain setter does not leave DISABLE_DEACTIVATION once it is set.
    rb.forceActivationState(awake ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.setDeactivationTime(0);
    if (!placed.empty()) {
        // A Bullet body has one friction and one restitution, so the first child decides for the
        // whole compound.
        rb.setFriction(placed.front().c->owner->friction);
        rb.setRestitution(std::clamp(placed.front().c->owner->bounciness, 0.0f, 1.0f));
    }
    rb.setDamping(dampingFromDrag(authored.drag), dampingFromDrag(authored.angularDrag));

    b.link.kind = CollisionLink::Kind::Body;
    b.link.body = &b;
    b.link.collider = nullptr;
    b.link.layer = o.layer();
    b.link.trigger = false;
    b.link.mover = true;
    b.link.dynamic = !authored.isKinematic;
    b.link.queryLayers = 0;
    for (const Placed& pl : placed) b.link.queryLayers |= layerBit(pl.c->owner->object().layer());
    rb.setUserPointer(&b.link);

    // Set before the body is added, because addRigidBody hands out the world's gravity unless this
    // flag is on.
    int bodyFlags = rb.getFlags();
    if (authored.useGravity) rb.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    else rb.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!authored.useGravity) rb.setGravity(btVector3(0, 0, 0));
    b.inWorld = true;

    for (ColliderState* f : b.followers) {
        const Transform& ft = f->owner->object().transform();
        f->localToBody = t.inverse() * phys::bt(ft.transformPoint(f->owner->center), ft.rotation());
        poseChain(f->owner->object(), o, f->chain);
    }
    placeFollowers(b);
    for (WheelState* w : b.wheels) {
        const Transform& wt = w->owner->object().transform();
        // Measured from the body object's origin, unlike the followers' offsets;
        // updateSprungMasses subtracts the centre of mass itself and so must run after this loop.
        w->mount = phys::bt(qInv * (wt.transformPoint(w->owner->center) - p));
    }
    updateSprungMasses(b);

    b.writtenPosition = p;
    b.writtenRotation = q;
    // The authored mass is stored, not the 1 kg fallback, so an unchanged mass of zero does not
    // ask for a rebuild again.
    b.appliedMass = authored.mass;
    b.appliedKinematic = authored.isKinematic;
    b.appliedAutoCom = authored.automaticCenterOfMass;
    b.appliedCom = authored.localCenterOfMass;
    b.appliedGravity = authored.useGravity;
    b.appliedDrag = authored.drag;
    b.appliedAngularDrag = authored.angularDrag;
    b.compoundDirty = false;
}

// Needs current mounts and centre of mass. For 1000 kg with two wheels 1 m ahead of the centre and
// two 2 m behind, all equally far to the side, the front ones carry about 333 kg each and the rear
// ones about 167 kg.
void PhysicsWorld::Impl::updateSprungMasses(BodyState& b) {
    // Each wheel carries the share of the mass that balances the body on its wheels at rest: the
    // smallest set of loads whose sum is the mass and whose moment about the centre of mass is zero
    // (w = Aᵀ(AAᵀ)⁻¹·(M, 0, 0) with A's rows 1, x_i, z_i).
    const size_t n = b.wheels.size();
    if (n == 0) return;
    const float mass = b.owner->isKinematic ? 0.0f : std::max(b.owner->mass, 0.0f);
    std::vector<double> x(n), z(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = b.wheels[i]->mount.x() - b.com.x;
        z[i] = b.wheels[i]->mount.z() - b.com.z;
    }
    double a[3][3] = {};
    for (size_t i = 0; i < n; ++i) {
        const double row[3] = {1.0, x[i], z[i]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a[r][c] += row[r] * row[c];
    }
    // Regularise so that two wheels, or wheels in a line, still give the nearest balanced loads.
    for (int r = 0; r < 3; ++r) a[r][r] += 1e-9 + (r > 0 ? 1e-6 : 0.0);
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Equal shares, kept when the matrix cannot be inverted.
    std::vector<double> w(n, static_cast<double>(mass) / static_cast<double>(n));
    if (std::fabs(det) > 1e-12) {
        // First column of the inverse: (AAᵀ)⁻¹·(M, 0, 0) = M · column 0.
        const double c0 = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
        const double c1 = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]) / det;
        const double c2 = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            // A centre of mass outside the wheels would ask for negative loads: keep a floor.
            w[i] = std::max(mass * (c0 + c1 * x[i] + c2 * z[i]), 0.05 * mass / static_cast<double>(n));
            sum += w[i];
        }
        // Raising loads to the floor makes the sum too large, so they are scaled back to the mass.
        // Loads of 600, 600, −100, −100 for 1000 kg become 600, 600, 12.5, 12.5, then about 490,
        // 490, 10, 10. A kinematic body has a sum of zero and gets zeros.
        for (size_t i = 0; i < n; ++i) w[i] *= sum > 0 ? mass / sum : 0.0;
    }
    for (size_t i = 0; i < n; ++i) b.wheels[i]->sprungMass = static_cast<float>(w[i]);
}

}  // namespace cs
