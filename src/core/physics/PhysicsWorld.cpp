#include "PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/physics/Collider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/Raycast.h"
#include "core/physics/internal/World.h"

// Sub-steps: the 0.02 s step runs as 4 Bullet steps of 0.005 s (200 Hz), and the wheels act before
// each. The suspension alone would be stable at 50 Hz (35 kN/m on ~340 kg sprung is ~1.6 Hz), but the
// tyre impulses are bounded per sub-step by what cancels the slip, so a shorter step lets the tyres
// follow load changes (a 1 m drop, a kerb at 30 m/s), the wheel rays sample the road every 15 cm at
// 30 m/s instead of every 60 cm, and the chassis moves at most a few centimetres into a barrier
// between contact solves. 4 is also what the vehicle code we studied settles on (120-200 Hz); 8 gave
// the same test results at twice the cost. Fewer were measured against the handling: with 3 the car
// figures move by up to 6% (a drift's heading change by several degrees) and the computer drivers'
// laps by up to a quarter on some tracks; with 2 the lap drive, a parking drive and a race track
// fail outright. The race speed they would buy (1.3x with 3) is not worth retuning every car and
// opponent for.

namespace cs {

namespace {

/// Pairs are filtered by the layer matrix; parts of one body never meet, and neither do two things
/// that cannot move.
class LayerFilter final : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const std::array<std::uint32_t, 32>& masks) : masks_(masks) {}
    // Bullet asks this when two bounding boxes start to overlap; false keeps the pair out of
    // contact work. Testing one row is enough because ignoreLayerCollision keeps the matrix
    // symmetric: with layers 3 and 5 ignored, row 3 lacks bit 5 and row 5 lacks bit 3.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const CollisionLink* a = linkOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const CollisionLink* b = linkOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (a->body && a->body == b->body) return false;
        if (!a->mover && !b->mover) return false;
        return (masks_[static_cast<size_t>(a->layer)] & layerBit(b->layer)) != 0;
    }

private:
    // A reference, so edits to the owner's matrix reach the filter; the array must outlive it.
    const std::array<std::uint32_t, 32>& masks_;
};

// Walks from the object itself towards the root and returns the first registered body, or null. An
// unregistered RigidBody is passed over, so its colliders can join a body further up.
BodyState* nearestBody(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->state().registered) return &rb->state();
    return nullptr;
}

template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

void SteppedWorld::stepExactly(btScalar subStep, int count) {
    // What btDiscreteDynamicsWorld::stepSimulation does with a fixed step, without its time
    // accumulator: 0.02 / 4 in floats must never turn into 3 sub-steps and a remainder.
    saveKinematicState(subStep * btScalar(count));
    // Gravity is applied once and forces are cleared only after the loop, so both act through all
    // the sub-steps: 100 N over 4 steps of 0.005 s gives 2 N·s.
    applyGravity();
    for (int i = 0; i < count; ++i) {
        internalSingleStepSimulation(subStep);
        synchronizeMotionStates();
    }
    clearForces();
}

PhysicsWorld::Impl::Impl(Scene& s, PhysicsWorld& w) : scene(s), owner(w) {
    layerMasks.fill(kAllLayers);
    meshContacts.registerOn(dispatcher, config);
    filter = std::make_unique<LayerFilter>(layerMasks);
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only active objects' boxes are refreshed each sub-step; whatever moves a sleeping or static
    // object (a teleport, a moved static, a part moved inside a body) refreshes its box itself.
    world.setForceUpdateAllAabbs(false);
    world.setInternalTickCallback(&Impl::preTick, this, true);
    world.setInternalTickCallback(&Impl::postTick, this, false);
}

PhysicsWorld::Impl::~Impl() {
    // Components leave in OnDisable; anything still here (a scene torn down without its
    // lifecycle) is taken out so that Bullet's destructor finds no stale proxies.
    for (BodyState* b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get()), b->inWorld = false;
    for (ColliderState* c : colliders)
        if (c->inWorld) world.removeCollisionObject(c->object.get()), c->inWorld = false;
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene, *this)) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::addBody(RigidBody& body) {
    Impl& m = *impl_;
    BodyState& b = body.state();
    if (b.registered) return;
    b.registered = true;
    b.world = this;
    // Bodies, colliders and wheels draw from one counter, and the number also serves as the link
    // id by which pairs are forgotten.
    b.order = m.takeOrder();
    b.link.id = b.order;
    // No Bullet object is touched here; the dirty flag makes the next flush build the body.
    b.compoundDirty = true;
    m.bodies.push_back(&b);
    m.attachmentsDirty = true;
}

void PhysicsWorld::removeBody(RigidBody& body) {
    Impl& m = *impl_;
    BodyState& b = body.state();
    if (!b.registered) return;
    // The body leaves Bullet before its bookkeeping is undone, and the inWorld test covers one
    // that was registered but never built.
    if (b.inWorld) m.world.removeRigidBody(b.body.get());
    b.inWorld = false;
    b.registered = false;
    m.forgetPairs(b.link.id, nullptr);
    // Its colliders become static (or join a body further up) at the next update.
    for (ColliderState* c : b.children) c->attached = nullptr, c->childIndex = -1;
    for (ColliderState* c : b.followers) m.removeStandalone(*c), c->attached = nullptr;
    b.children.clear();
    b.followers.clear();
    // The wheels stay registered without a body until resolveAttachments looks for another one
    // above them.
    for (WheelState* w : b.wheels) w->body = nullptr;
    b.wheels.clear();
    eraseValue(m.bodies, &b);
    m.attachmentsDirty = true;
}

void PhysicsWorld::addCollider(Collider& collider) {
    Impl& m = *impl_;
    ColliderState& c = collider.state();
    if (c.registered) return;
    c.registered = true;
    c.world = this;
    c.order = m.takeOrder();
    c.link.id = c.order;
    c.attached = nullptr;
    // An invalid shape makes resolveAttachments build the collider even when it has no body and
    // `attached` is already the wanted null.
    c.valid = false;
    m.colliders.push_back(&c);
    m.attachmentsDirty = true;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    Impl& m = *impl_;
    ColliderState& c = collider.state();
    if (!c.registered) return;
    m.detachCollider(c);
    c.registered = false;
    m.forgetPairs(c.link.id, &collider);
    // Wheels remember the collider they last stood on; clearing that hit here avoids a dangling
    // pointer once the collider is destroyed.
    for (WheelState* w : m.wheels)
        if (w->hit.collider == &collider) w->hit = WheelHit{}, w->grounded = false;
    eraseValue(m.colliders, &c);
}

void PhysicsWorld::addWheel(WheelCollider& wheel) {
    Impl& m = *impl_;
    WheelState& w = wheel.state();
    if (w.registered) return;
    w.registered = true;
    w.world = this;
    w.order = m.takeOrder();
    w.body = nullptr;
    m.wheels.push_back(&w);
    m.attachmentsDirty = true;
}

void PhysicsWorld::resolvePending() {
    // Settles only which body owns what; changed shapes and dirty compounds wait for flush.
    if (impl_->attachmentsDirty) impl_->resolveAttachments();
}

void PhysicsWorld::removeWheel(WheelCollider& wheel) {
    Impl& m = *impl_;
    WheelState& w = wheel.state();
    if (!w.registered) return;
    if (w.body) {
        eraseValue(w.body->wheels, &w);
        // The wheel is taken off the body's list first, so the sprung masses are worked out for
        // the wheels that remain.
        m.updateSprungMasses(*w.body);
        w.body = nullptr;
    }
    w.registered = false;
    w.grounded = false;
    w.hit = WheelHit{};
    eraseValue(m.wheels, &w);
}

// ---------------------------------------------------------------------------------------------
// Keeping Bullet in step with the scene

void PhysicsWorld::Impl::resolveAttachments() {
    attachmentsDirty = false;
    for (ColliderState* c : colliders) {
        BodyState* want = nearestBody(c->owner->object());
        // A matching body is not enough. After removeBody a former child has attached null and
        // childIndex -1; if no other body is above it, `want` is null too, yet it still has to be
        // rebuilt as a static collider.
        const bool placed = c->valid && (c->childIndex >= 0 || c->inWorld || c->attached);
        if (want == c->attached && placed) continue;
        detachCollider(*c);
        c->attached = want;
        buildCollider(*c);
    }
    for (WheelState* w : wheels) {
        BodyState* want = nearestBody(w->owner->object());
        if (want == w->body) continue;
        // The old body loses the wheel before the new one gains it, so no wheel is listed under
        // two bodies.
        if (w->body) {
            eraseValue(w->body->wheels, w);
            updateSprungMasses(*w->body);
        }
        w->body = want;
        if (want) {
            want->wheels.push_back(w);
            want->compoundDirty = true;  // recomputes the mounts and sprung masses
        } else if (!w->warnedNoBody) {
            w->warnedNoBody = true;
            Log::warning("physics", "WheelCollider " + w->owner->object().path() +
                                        ": no RigidBody on this object or above it; the wheel does nothing");
        }
    }
}

// Brings the shapes up to date by comparing each collider with the values it was last built from,
// so game code can write the fields directly. It runs before each step and each ray cast, and an
// unchanged collider costs only the comparison.
void PhysicsWorld::Impl::flush() {
    if (attachmentsDirty) resolveAttachments();
    for (ColliderState* c : colliders) {
        Collider& col = *c->owner;
        const ShapeDesc d = col.shapeDesc();
        // The vertex pointer, counts and revision stand in for the mesh contents. Moving one
        // vertex in place alters none of them, hence markMeshChanged. Scale is part of the key
        // because a resized object needs a new shape.
        ShapeKey key{d.kind, d.size, d.radius, d.height, d.axis, d.vertices ? d.vertices->data() : nullptr,
                     d.vertices ? d.vertices->size() : 0, d.triangles ? d.triangles->size() : 0, d.meshRevision,
                     col.object().transform().lossyScale()};
        const bool changed = !(key == c->key) || col.isTrigger != c->builtTrigger || !(col.center == c->builtCenter) ||
                             col.friction != c->builtFriction || col.bounciness != c->builtBounciness;
        if (!changed) continue;
        // The body is remembered across the detach so that the rebuilt shape returns to the same
        // one.
        BodyState* attached = c->attached;
        detachCollider(*c);
        c->attached = attached;
        buildCollider(*c);
    }
    // Bodies come after all colliders, so a body with several changed parts is rebuilt once.
    for (BodyState* b : bodies) {
        applyBodySettings(*b);
        if (b->compoundDirty) rebuildBody(*b);
    }
}

void PhysicsWorld::Impl::syncFromScene() {
    for (BodyState* b : bodies) {
        if (!b->inWorld) continue;
        SceneObject& o = b->owner->object();
        if (o.layer() != b->link.layer) {
            b->link.layer = o.layer();
            world.refreshBroadphaseProxy(b->body.get());
        }
        std::uint32_t query = 0;
        for (const ColliderState* c : b->children) query |= layerBit(c->owner->object().layer());
        b->link.queryLayers = query;
        const Vec3 p = o.transform().position();
        const Quat q = o.transform().rotation();
        moveParts(*b);
        if (p == b->writtenPosition && q == b->writtenRotation) continue;
        // Code moved the object: a kinematic body goes there during the step (Bullet derives its
        // velocity from the move); a dynamic one is teleported and keeps its velocity.
        const btTransform t = phys::bt(p, q) * btTransform(btQuaternion::getIdentity(), phys::bt(b->com));
        btRigidBody& rb = *b->body;
        rb.setWorldTransform(t);
        if (!b->owner->isKinematic) rb.setInterpolationWorldTransform(t);
        rb.activate(true);
        world.updateSingleAabb(&rb);
        b->writtenPosition = p;
        b->writtenRotation = q;
        placeFollowers(*b);
    }
    for (ColliderState* c : colliders) {
        if (!c->inWorld) continue;
        SceneObject& o = c->owner->object();
        if (o.layer() != c->link.layer) {
            c->link.layer = o.layer();
            c->link.queryLayers = layerBit(c->link.layer);
            world.refreshBroadphaseProxy(c->object.get());
            ++staticRevision;
        }
        if (c->link.kind != CollisionLink::Kind::Static) continue;
        const Vec3 p = o.transform().position();
        const Quat q = o.transform().rotation();
        if (p == c->syncedPosition && q == c->syncedRotation) continue;
        c->object->setWorldTransform(phys::bt(o.transform().transformPoint(c->owner->center), q));
        world.updateSingleAabb(c->object.get());
        ++staticRevision;
        c->syncedPosition = p;
        c->syncedRotation = q;
    }
}

void PhysicsWorld::Impl::moveParts(BodyState& b) {
    // Colliders on child objects that code moved inside the body (a door, a raised spoiler).
    std::vector<float>& chain = chainScratch;
    const SceneObject& o = b.owner->object();
    bool moved = false;
    for (ColliderState* c : b.children) {
        // The chain describes the part's placement relative to the body's object; if it equals the
        // stored one, the part has not moved within the body and its child transform still holds.
        poseChain(c->owner->object(), o, chain);
        if (chain == c->chain) continue;
        c->chain = chain;
        const Transform& ct = c->owner->object().transform();
        const Quat qInv = o.transform().rotation().inverse();
        // The centre goes from world space to body space, then com is subtracted because the
        // compound's origin lies there. With an unrotated body at x = 10, a centre at x = 11 and
        // com x = 0.2, the child sits at x = 0.8.
        const Vec3 rel = qInv * (ct.transformPoint(c->owner->center) - o.transform().position());
        // The final false puts off the bounds update, which is done once after all the children
        // have moved.
        b.compound->updateChildTransform(c->childIndex, phys::bt(rel - b.com, qInv * ct.rotation()), false);
        moved = true;
    }
    if (moved) {
        b.compound->recalculateLocalAabb();
        world.updateSingleAabb(b.body.get());
    }
    for (ColliderState* f : b.followers) {
        poseChain(f->owner->object(), o, chain);
        if (chain == f->chain) continue;
        f->chain = chain;
        const Transform& ft = f->owner->object().transform();
        const btTransform bodyT = phys::bt(o.transform().position(), o.transform().rotation()) *
                                  btTransform(btQuaternion::getIdentity(), phys::bt(b.com));
        // Stores the follower's pose relative to the centre of mass; placeFollowers later
        // multiplies it by the body's current pose.
        f->localToBody = bodyT.inverse() * phys::bt(ft.transformPoint(f->owner->center), ft.rotation());
    }
}

void PhysicsWorld::Impl::writeToScene() {
    for (BodyState* b : bodies) {
        // Kinematic bodies are led by the scene, and a sleeping body has not moved, so neither is
        // written.
        if (!b->inWorld || b->owner->isKinematic || !b->body->isActive()) continue;
        // Undoes the com shift: with com y = -0.5 and an unrotated body at y = 1.0, the object
        // goes to y = 1.5.
        const btTransform t = b->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -phys::bt(b->com));
        Transform& tr = b->owner->object().transform();
        tr.setPositionAndRotation(phys::cs(t.getOrigin()), phys::cs(t.getRotation()));
        // Read back instead of copied from t, because setting and reading a transform may round. A
        // difference would look like a move by code and teleport the body on the next step.
        b->writtenPosition = tr.position();
        b->writtenRotation = tr.rotation();
    }
}

void PhysicsWorld::Impl::placeFollowers(BodyState& b) {
    for (ColliderState* c : b.followers) {
        if (!c->inWorld) continue;
        c->object->setWorldTransform(b.body->getWorldTransform() * c->localToBody);
        world.updateSingleAabb(c->object.get());
    }
}

void PhysicsWorld::Impl::refreshProxies() {
    ++staticRevision;
    for (BodyState* b : bodies)
        if (b->inWorld) world.refreshBroadphaseProxy(b->body.get());
    for (ColliderState* c : colliders)
        if (c->inWorld) world.refreshBroadphaseProxy(c->object.get());
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::preTick(btDynamicsWorld* w, btScalar h) {
    Impl& m = *static_cast<Impl*>(w->getWorldUserInfo());
    for (BodyState* b : m.bodies) {
        if (!b->inWorld) continue;
        // The body moved in the previous sub-step, so its followers must catch up before the
        // wheels and contacts use them.
        if (!b->followers.empty()) m.placeFollowers(*b);
        // Saved before contacts are solved, since afterwards the velocities already include the
        // response to an impact.
        b->preVelocity = b->body->getLinearVelocity();
        b->preAngularVelocity = b->body->getAngularVelocity();
    }
    m.stepVehicles(h);
}

void PhysicsWorld::Impl::postTick(btDynamicsWorld* w, btScalar) {
    Impl& m = *static_cast<Impl*>(w->getWorldUserInfo());
    m.gatherContacts();
    // Raised after gathering, so contacts found in the first sub-step see index 0.
    ++m.subStep;
}

void PhysicsWorld::stepPhysics(float dt) {
    Impl& m = *impl_;
    // The negated test also rejects NaN, and isfinite rejects infinity; such a step changes
    // nothing.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const auto start = std::chrono::steady_clock::now();
    // Shapes are built before poses are copied, because syncFromScene skips bodies that are not
    // yet in the world.
    m.flush();
    m.syncFromScene();
    // Cleared once per step, not per sub-step, so that contacts from all the sub-steps collect
    // here.
    m.current.clear();
    m.currentKeys.clear();
    m.subStep = 0;
    m.subStepDt = dt / static_cast<float>(subSteps_);
    m.world.stepExactly(m.subStepDt, subSteps_);
    m.writeToScene();
    // The last sub-step moved the bodies after the final preTick, so followers are placed once
    // more for later queries.
    for (BodyState* b : m.bodies)
        if (b->inWorld && !b->followers.empty()) m.placeFollowers(*b);
    m.finishContacts();
    ++m.steps;
    m.stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Kept apart from stepPhysics so that game callbacks run when Bullet is no longer stepping.
void PhysicsWorld::afterPhysicsStep() { impl_->dispatchEvents(); }

// ---------------------------------------------------------------------------------------------
// Queries and settings

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggers triggers) {
    // Reset first, so a miss or a rejected argument leaves no earlier hit behind.
    hit = RaycastHit{};
    const float len = direction.magnitude();
    // The direction may have any length above this tiny limit, as it is normalised below. Written
    // as negations, the tests also turn away NaN.
    if (!(len > 1e-12f) || !origin.isFinite() || !direction.isFinite() || !(maxDistance > 0.0f)) return false;
    // Bullet needs an end point; 100 km is past anything a track holds.
    const float reach = std::min(maxDistance, 1.0e5f);
    Impl& m = *impl_;
    // Colliders added or edited since the last step get their shapes here, so the ray can hit
    // them.
    m.flush();
    const btVector3 from = phys::bt(origin);
    const btVector3 to = from + phys::bt(direction / len) * reach;
    RayQuery q(from, to, layerMask, triggers == QueryTriggers::Collide, nullptr);
    castRay(m.world, q);
    if (!q.hasHit()) return false;
    hit.point = phys::cs(q.point);
    hit.normal = phys::cs(q.normal);
    // The fraction runs along the shortened ray: with reach 200 m, a fraction of 0.25 is 50 m.
    hit.distance = q.m_closestHitFraction * reach;
    hit.collider = q.collider;
    return true;
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    Impl& m = *impl_;
    a = std::clamp(a, 0, 31);
    b = std::clamp(b, 0, 31);
    // Both rows are edited together, so comparing row a alone shows whether anything changed and
    // spares a needless refresh.
    const std::uint32_t before = m.layerMasks[static_cast<size_t>(a)];
    if (ignore) {
        m.layerMasks[static_cast<size_t>(a)] &= ~layerBit(b);
        m.layerMasks[static_cast<size_t>(b)] &= ~layerBit(a);
    } else {
        m.layerMasks[static_cast<size_t>(a)] |= layerBit(b);
        m.layerMasks[static_cast<size_t>(b)] |= layerBit(a);
    }
    // Bullet filters pairs only when they first overlap: existing pairs are found again.
    if (m.layerMasks[static_cast<size_t>(a)] != before) m.refreshProxies();
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    // Out-of-range layers are clamped as in ignoreLayerCollision, so layer 40 reads as 31 in both.
    return (impl_->layerMasks[static_cast<size_t>(std::clamp(a, 0, 31))] & layerBit(std::clamp(b, 0, 31))) == 0;
}

std::uint32_t PhysicsWorld::collisionMask(int layer) const {
    return impl_->layerMasks[static_cast<size_t>(std::clamp(layer, 0, 31))];
}

Vec3 PhysicsWorld::gravity() const { return phys::cs(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!g.isFinite()) {
        Log::error("physics", "PhysicsWorld::setGravity: the vector is not finite; gravity is unchanged");
        return;
    }
    Impl& m = *impl_;
    m.world.setGravity(phys::bt(g));
    // Bullet hands the world's gravity to bodies only when they are added.
    for (BodyState* b : m.bodies) {
        // Bodies that ignore gravity keep their own setting. The others are woken, because a
        // sleeping body would not respond to the new pull.
        if (!b->inWorld || !b->owner->useGravity) continue;
        b->body->setGravity(phys::bt(g));
        b->body->activate(true);
    }
}

// The lower limit keeps stepPhysics from dividing by zero; a new count applies from the next step.
void PhysicsWorld::setSubSteps(int n) { subSteps_ = std::clamp(n, 1, 16); }

void PhysicsWorld::setWheelRegions(bool on) {
    impl_->wheelRegions = on;
    for (WheelState* w : impl_->wheels) w->region = WheelRegion{};
}

bool PhysicsWorld::wheelRegions() const { return impl_->wheelRegions; }

PhysicsWorld::Stats PhysicsWorld::stats() const {
    const Impl& m = *impl_;
    Stats s;
    // Counts registered components, including those whose Bullet objects have not been built yet.
    s.bodies = static_cast<int>(m.bodies.size());
    s.colliders = static_cast<int>(m.colliders.size());
    s.wheels = static_cast<int>(m.wheels.size());
    s.manifolds = m.dispatcher.getNumManifolds();
    s.touchingPairs = static_cast<int>(m.previous.size());
    s.steps = m.steps;
    s.stepSeconds = m.stepSeconds;
    s.wheelSeconds = m.wheelSeconds;
    return s;
}

// Looked up on each call instead of stored with the hit, so it reflects the current attachment;
// null means no hit or a static collider.
RigidBody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
SceneObject* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

}  // namespace cs
