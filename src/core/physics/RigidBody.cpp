/*
 * Each component owns one btRigidBody from construction to destruction and hands it to the scene's
 * physics world only while enabled, so velocities can be read and set before that. Setters and
 * force methods refuse vectors that are not finite, because a single NaN would spread through the
 * body's motion, then act on the Bullet body directly and wake it. Centre-of-mass changes work
 * differently: they write the authored fields and raise compoundDirty, and the body itself is
 * rebuilt later.
 */
#include "RigidBody.h"

#include <cmath>

#include "core/foundation/Log.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/World.h"

namespace cs {

RigidBody::RigidBody() : state_(std::make_unique<BodyState>()) {
    state_->owner = this;
    state_->compound = std::make_unique<btCompoundShape>();
    // The compound is still empty, so mass 1 and inertia 0.1 are starting values that keep the
    // body dynamic; Bullet treats mass 0 as static. The null motion state means the pose has to be
    // read from the body itself. Bullet only borrows the shape pointer, so the compound must live
    // as long as the body.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, state_->compound.get(), btVector3(0.1f, 0.1f, 0.1f));
    state_->body = std::make_unique<btRigidBody>(info);
    // Bullet's defaults (0.8 m/s, 1 rad/s) would put a slowly rolling body to sleep.
    state_->body->setSleepingThresholds(0.05f, 0.05f);
    state_->body->setUserPointer(&state_->link);
}

RigidBody::~RigidBody() {
    // Covers destruction while still registered: state_ is freed after this destructor body has
    // run, so the world has to let go of the body first. world_ stays set after OnDisable, which
    // is why the registered flag is tested too.
    if (world_ && state_->registered) world_->removeBody(*this);
}

void RigidBody::describe(Fields<RigidBody>& f) {
    f.add("mass", &RigidBody::mass);
    f.add("drag", &RigidBody::drag);
    f.add("angularDrag", &RigidBody::angularDrag);
    f.add("useGravity", &RigidBody::useGravity);
    f.add("isKinematic", &RigidBody::isKinematic);
    f.add("automaticCenterOfMass", &RigidBody::automaticCenterOfMass);
    f.add("localCenterOfMass", &RigidBody::localCenterOfMass);
}

void RigidBody::OnEnable() {
    world_ = &scene().system<PhysicsWorld>();
    world_->addBody(*this);
}

void RigidBody::OnDisable() {
    if (world_) world_->removeBody(*this);
}

Vec3 RigidBody::velocity() const { return phys::cs(state_->body->getLinearVelocity()); }

void RigidBody::setVelocity(const Vec3& v) {
    if (!v.isFinite()) {
        Log::error("physics", "RigidBody " + object().path() + ": setVelocity with a vector that is not finite; ignored");
        return;
    }
    state_->body->setLinearVelocity(phys::bt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new
    // velocity would have no effect. It leaves DISABLE_DEACTIVATION in place.
    state_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const { return phys::cs(state_->body->getAngularVelocity()); }

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (!w.isFinite()) {
        Log::error("physics", "RigidBody " + object().path() + ": setAngularVelocity with a vector that is not finite; ignored");
        return;
    }
    state_->body->setAngularVelocity(phys::bt(w));
    state_->body->activate(true);
}

Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
    const btRigidBody& rb = *state_->body;
    // Bullet wants the offset from the centre of mass in world axes, not a point in the body's
    // local space, and returns v + ω × r. At 2 rad/s, a point 3 m from the axis gains 6 m/s.
    return phys::cs(rb.getVelocityInLocalPoint(phys::bt(worldPoint) - rb.getCenterOfMassPosition()));
}

// While a rebuild is pending, a centre set by hand is returned from the field, so a value just
// passed to setCenterOfMass reads back at once. In automatic mode the last stored centre is
// returned until the rebuild.
Vec3 RigidBody::centerOfMass() const {
    if (state_->registered && !state_->compoundDirty) return state_->com;
    return automaticCenterOfMass ? state_->com : localCenterOfMass;
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    if (!local.isFinite()) {
        Log::error("physics", "RigidBody " + object().path() + ": setCenterOfMass with a vector that is not finite; ignored");
        return;
    }
    localCenterOfMass = local;
    automaticCenterOfMass = false;
    // Rebuilt before the next step (or query): the body and its wheels shift together.
    state_->compoundDirty = true;
}

void RigidBody::resetCenterOfMass() {
    automaticCenterOfMass = true;
    state_->compoundDirty = true;
}

// Applies rotation and position but not the object's scale: the local centre is already in metres.
Vec3 RigidBody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass(); }

Vec3 RigidBody::inertiaTensor() const {
    const btVector3 inv = state_->body->getInvInertiaDiagLocal();
    // Bullet stores inverse moments, so 0.002 becomes 500 kg·m². An inverse of 0 stands for an
    // axis that cannot be turned and is reported as 0 instead of dividing by zero.
    auto inverse = [](btScalar x) { return x > 0 ? 1.0f / x : 0.0f; };
    return {inverse(inv.x()), inverse(inv.y()), inverse(inv.z())};
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (!force.isFinite()) {
        Log::error("physics", "RigidBody " + object().path() + ": addForce with a vector that is not finite; ignored");
        return;
    }
    btRigidBody& rb = *state_->body;
    if (isKinematic) return;
    const btVector3 f = phys::bt(force);
    // A mass that is zero, negative or NaN counts as 1 kg, so the mass-independent modes still get
    // a usable factor.
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        // Multiplying by the mass cancels Bullet's division by it: 3 m/s² on 1200 kg is applied as
        // 3600 N. The two force modes accumulate until Bullet integrates them, while Impulse and
        // VelocityChange alter the velocity immediately.
        case ForceMode::Acceleration: rb.applyCentralForce(f * m); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
    }
    rb.activate(true);
}

void RigidBody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
    addForce(transform().rotation() * localForce, mode);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!force.isFinite() || !worldPoint.isFinite()) {
        Log::error("physics", "RigidBody " + object().path() + ": addForceAtPosition with a vector that is not finite; ignored");
        return;
    }
    if (isKinematic) return;
    btRigidBody& rb = *state_->body;
    const btVector3 rel = phys::bt(worldPoint) - rb.getCenterOfMassPosition();
    const btVector3 f = phys::bt(force);
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force: rb.applyForce(f, rel); break;
        case ForceMode::Acceleration: rb.applyForce(f * m, rel); break;
        case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
        // Goes through an impulse, unlike addForce, because the offset must also turn the body. 2
        // m/s on 1200 kg becomes 2400 N·s, which moves the centre of mass by 2 m/s and adds spin
        // according to the inertia.
        case ForceMode::VelocityChange: rb.applyImpulse(f * m, rel); break;
    }
    rb.activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!torque.isFinite()) {
        Log::error("physics", "RigidBody " + object().path() + ": addTorque with a vector that is not finite; ignored");
        return;
    }
    if (isKinematic) return;
    btRigidBody& rb = *state_->body;
    const btVector3 t = phys::bt(torque);
    // Acceleration and velocity change ignore the inertia: scale by it in the body's principal frame.
    auto byInertia = [&](const btVector3& v) {
        const btMatrix3x3 basis = rb.getWorldTransform().getBasis();
        // A vector on the left multiplies by the transpose, which for a rotation is its inverse.
        const btVector3 local = v * basis;  // world → local
        const btVector3 inv = rb.getInvInertiaDiagLocal();
        // Dividing by the inverse moment multiplies by the moment: 3 rad/s² with an inverse of
        // 0.002 gives 1500 N·m. An axis with inverse 0 gets no torque.
        auto scaled = [](btScalar x, btScalar invI) { return invI > 0 ? x / invI : btScalar(0); };
        return basis * btVector3(scaled(local.x(), inv.x()), scaled(local.y(), inv.y()), scaled(local.z(), inv.z()));
    };
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Acceleration: rb.applyTorque(byInertia(t)); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t); break;
    }
    rb.activate(true);
}

void RigidBody::setNeverSleep(bool neverSleep) {
    state_->neverSleep = neverSleep;
    // The condition groups as (neverSleep or has wheels or kinematic), so passing false still
    // keeps a wheeled or kinematic body awake. The forced variant is needed because Bullet's plain
    // setActivationState will not leave DISABLE_DEACTIVATION.
    state_->body->forceActivationState(neverSleep || !state_->wheels.empty() || isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
}

}  // namespace cs
