// The wheel colliders of each body, run before every Bullet sub-step (h = 0.005 s by default).
//
// Per wheel: a ray from the top of the travel along the body's down axis; a preloaded
// spring-damper that rests at the target position; the wheel's spin from motor torque and rolling
// resistance; the brake either holds the wheel (and then the tyre acts as if on a locked wheel) or
// slips at its full torque; tyre impulses along the wheel's heading and across it, each bounded by
// friction(slip) × load × h and by what would cancel the slip, solved over all wheels of the body
// twice with accumulated clamping. Impulses, not forces: an explicit curve force on a 20 kg wheel
// overshoots at these step lengths and reads as wheel spin that is not there.
//
// The tyres see the velocity the body will have after this sub-step's forces (gravity, the car's
// down-force), so a tyre holding a parked car cancels the slope's pull before it turns into motion.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/foundation/Mathf.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/physics/internal/BrakeLock.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/Raycast.h"
#include "core/physics/internal/World.h"

namespace cs {

namespace {

constexpr float kMinSlipSpeed = 1.0f;     // m/s: slip denominators never fall below this
constexpr float kHoldSpeed = 0.3f;        // m/s: slower than this, without throttle, the tyre holds at its peak grip
constexpr float kMinGroundCosine = 0.5f;  // ground steeper than 60° to the body's up is not ground
constexpr float kLoadCap = 3.0f;          // friction load at most this many times the static load
// Wheel rays test the static geometry gathered for the ray's box and where the body's velocity
// takes it in kRegionAhead, grown by kRegionMargin: a wheel gathers about every ten steps and tests
// a dozen road triangles' boxes (a larger region costs more per ray than it saves in gathers).
constexpr float kRegionAhead = 0.2f;      // s
constexpr float kRegionMargin = 0.3f;     // m

struct WheelContact {
    WheelState* w;
    btVector3 point, normal, forward, side, applyAt;
    btRigidBody* ground;  // the ground's body (dynamic or kinematic), if any
    float load;           // N
    float boundX, boundY; // N·s per sub-step
    float wx, wy;         // impulse denominators along forward and side, 1/kg
    float inertia, radius;
    float omega;
    bool locked;
    float lockLo, lockHi; // forward impulse interval the brake can hold, N·s
    float jx, jy;         // accumulated friction impulses, N·s
    float spring;         // suspension force, N
    float compression;
    float motor;          // N·m
    float brakeImpulse;   // N·m·s per sub-step
};

/// Reused between calls; the engine steps its worlds on one thread.
thread_local std::vector<WheelContact> scratch;

btVector3 velocityAt(const btRigidBody* b, const btVector3& p) {
    return b ? b->getVelocityInLocalPoint(p - b->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

/// Velocity change along `dir` measured at `at` per unit impulse along `dir` applied at `applyAt`.
float denominator(const btRigidBody* b, const btVector3& at, const btVector3& applyAt, const btVector3& dir) {
    if (!b || b->getInvMass() == 0) return 0.0f;
    const btVector3 com = b->getCenterOfMassPosition();
    const btVector3 ra = (at - com).cross(dir);
    const btVector3 rf = (applyAt - com).cross(dir);
    return b->getInvMass() + std::max(btScalar(0), ra.dot(b->getInvInertiaTensorWorld() * rf));
}

void impulse(btRigidBody& car, btRigidBody* ground, const btVector3& j, const btVector3& at) {
    car.applyImpulse(j, at - car.getCenterOfMassPosition());
    if (ground && ground->getInvMass() > 0) {
        ground->applyImpulse(-j, at - ground->getCenterOfMassPosition());
        ground->activate();
    }
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

/// The body's frame for this sub-step: the object's axes (not the centre of mass's) and gravity.
struct VehicleFrame {
    btTransform objT;
    btVector3 right, up, ahead;
    float g;      // m/s², the world's gravity
    float gLoad;  // m/s², gravity for the load cap (the usual value in a weightless world)
    std::uint32_t mask;
};

/// What the wheel's authored settings and inputs give for this sub-step, made safe to use.
struct WheelInputs {
    float radius, travel, inertia;
    float motor, steer;   // N·m, degrees
    float omega;          // rad/s: spin after the drive train and rolling resistance
    float brakeImpulse;   // N·m·s this sub-step
};

WheelInputs readInputs(WheelState& w, float h) {
    WheelCollider& wc = *w.owner;
    WheelInputs in{};
    in.radius = std::max(finiteOr(wc.radius, 0.34f), 0.01f);
    in.travel = std::max(finiteOr(wc.suspensionDistance, 0.0f), 0.0f);
    in.inertia = 0.5f * std::max(finiteOr(wc.mass, 20.0f), 0.1f) * in.radius * in.radius;
    float motor = wc.motorTorque, brake = wc.brakeTorque, steer = wc.steerAngle;
    if (!std::isfinite(motor) || !std::isfinite(brake) || !std::isfinite(steer)) {
        if (!w.warnedInput) {
            w.warnedInput = true;
            Log::warning("physics", "WheelCollider " + wc.object().path() +
                                        ": motorTorque, brakeTorque or steerAngle is not finite; treated as 0");
        }
        motor = std::isfinite(motor) ? motor : 0.0f;
        brake = std::isfinite(brake) ? brake : 0.0f;
        steer = std::isfinite(steer) ? steer : 0.0f;
    }
    brake = std::max(brake, 0.0f);
    const float damping = std::max(finiteOr(wc.wheelDampingRate, 0.0f), 0.0f);
    // Spin from the drive train; rolling resistance taken implicitly so it never reverses the wheel.
    in.omega = (w.omega + h * motor / in.inertia) / (1.0f + h * damping / in.inertia);
    in.brakeImpulse = brake * h;
    in.motor = motor;
    in.steer = steer;
    return in;
}

/// A wheel off the ground: the brake slows its spin, nothing else acts on it.
void spinInTheAir(WheelState& w, const WheelInputs& in, float h) {
    float omega = in.omega;
    if (std::fabs(omega) * in.inertia <= in.brakeImpulse) omega = 0.0f;
    else omega -= std::copysign(in.brakeImpulse / in.inertia, omega);
    w.omega = omega;
    w.compression = 0;
    w.grounded = false;
    w.hit = WheelHit{};
    w.rollDegrees = mathf::repeat(w.rollDegrees + omega * h * kRad2Deg, 360.0f);
}

/// The spring-damper force and the contact frame of a wheel whose ray found ground.
WheelContact makeContact(WheelState& w, const WheelInputs& in, const RayQuery& ray, btRigidBody& rb, const VehicleFrame& f) {
    const WheelCollider& wc = *w.owner;
    const float reach = in.travel + in.radius;
    WheelContact c{};
    c.w = &w;
    c.point = ray.point;
    c.normal = ray.normal;
    c.radius = in.radius;
    c.inertia = in.inertia;
    c.compression = std::clamp(reach - ray.m_closestHitFraction * reach, 0.0f, in.travel);
    const CollisionLink* groundLink = linkOf(ray.m_collisionObject);
    c.ground = groundLink && groundLink->kind == CollisionLink::Kind::Body ? groundLink->body->body.get() : nullptr;
    w.hit.collider = ray.collider;

    // Spring-damper with preload: at the target position it carries exactly the sprung weight.
    const btVector3 vRel = velocityAt(&rb, c.point) - velocityAt(c.ground, c.point);
    const float closing = -vRel.dot(c.normal) / std::max(c.normal.dot(f.up), kMinGroundCosine);
    const JointSpring& s = wc.suspensionSpring;
    const float target = std::clamp(finiteOr(s.targetPosition, 0.5f), 0.0f, 1.0f) * in.travel;
    c.spring = std::max(w.sprungMass * f.g + finiteOr(s.spring, 0.0f) * (c.compression - target) +
                            finiteOr(s.damper, 0.0f) * closing,
                        0.0f);
    c.load = std::min(c.spring, kLoadCap * w.sprungMass * f.gLoad);

    // Contact frame: the wheel's heading turned by the steer angle about the body's up, laid on the ground.
    const float steerRad = in.steer * kDeg2Rad;
    const btVector3 heading = f.ahead * std::cos(steerRad) + f.right * std::sin(steerRad);
    c.forward = heading - c.normal * c.normal.dot(heading);
    if (c.forward.length2() < 1e-8f) c.forward = f.right.cross(c.normal);
    c.forward.normalize();
    c.side = c.normal.cross(c.forward);
    c.applyAt = c.point + f.up * std::max(finiteOr(wc.forceAppPointDistance, 0.0f), 0.0f);
    c.omega = in.omega;
    c.locked = false;
    c.motor = in.motor;
    c.brakeImpulse = in.brakeImpulse;
    return c;
}

/// Springs on the body, then this sub-step's external forces added to its velocity (returned, to
/// be taken off again at the end), then the bump stops of wheels at the end of their travel.
void applySuspension(btRigidBody& rb, std::vector<WheelContact>& contacts, float h, btVector3& dv, btVector3& dw) {
    // All springs act on the same velocities.
    for (WheelContact& c : contacts) impulse(rb, c.ground, c.normal * (c.spring * h), c.point);

    // From here on the wheels see this sub-step's external forces (gravity, down-force) as the
    // solver will add them after us; the springs above did not, or the damper would carry
    // part of the weight and the car would sit low.
    dv = rb.getTotalForce() * rb.getInvMass() * h;
    dw = rb.getInvInertiaTensorWorld() * rb.getTotalTorque() * h;
    rb.setLinearVelocity(rb.getLinearVelocity() + dv);
    rb.setAngularVelocity(rb.getAngularVelocity() + dw);
    for (WheelContact& c : contacts) {
        if (c.compression < c.w->owner->suspensionDistance - 1e-4f) continue;
        const float vn = (velocityAt(&rb, c.point) - velocityAt(c.ground, c.point)).dot(c.normal);
        if (vn >= 0) continue;
        const float wn = denominator(&rb, c.point, c.point, c.normal) + denominator(c.ground, c.point, c.point, c.normal);
        if (wn > 0) impulse(rb, c.ground, c.normal * (-vn / wn), c.point);
    }
}

/// The tyre's impulse bounds from the slip before the solve, and the brake's decision.
void frictionBoundsAndBrake(btRigidBody& rb, WheelContact& c, float h) {
    const WheelCollider& wc = *c.w->owner;
    const btVector3 v = velocityAt(&rb, c.point) - velocityAt(c.ground, c.point);
    const float vx = v.dot(c.forward), vy = v.dot(c.side);
    c.wx = std::max(denominator(&rb, c.point, c.applyAt, c.forward) + denominator(c.ground, c.point, c.applyAt, c.forward),
                    1e-6f);
    c.wy = std::max(denominator(&rb, c.point, c.applyAt, c.side) + denominator(c.ground, c.point, c.applyAt, c.side), 1e-6f);
    float muX, muY;
    if (std::sqrt(vx * vx + vy * vy) < kHoldSpeed && std::fabs(c.motor) < 1e-3f) {
        muX = wc.forwardFriction.peak();
        muY = wc.sidewaysFriction.peak();
    } else {
        const float denom = std::max(std::fabs(vx), kMinSlipSpeed);
        const float kappa = (c.omega * c.radius - vx) / denom;
        muX = wc.forwardFriction.evaluate(kappa);
        muY = wc.sidewaysFriction.evaluate(std::atan2(vy, denom));
        if (wc.spinGripLoss > 0 && kappa > 0) {
            // A tyre spinning past its grip has little left sideways (a friction circle, kept to
            // wheel spin under power so braking and locked wheels stay as they were).
            const float e = wc.forwardFriction.extremumSlip;
            const float a = std::max(wc.forwardFriction.asymptoteSlip, e + 1e-3f);
            const float spin = std::clamp((kappa - e) / (a - e), 0.0f, 1.0f);
            muY *= 1.0f - std::min(wc.spinGripLoss, 1.0f) * spin;
        }
    }
    c.boundX = muX * c.load * h;
    c.boundY = muY * c.load * h;
    c.jx = c.jy = 0;
    const wheel::BrakeDecision b = wheel::decideBrake(c.inertia, c.radius, c.omega, vx, c.wx, c.boundX, c.brakeImpulse);
    c.locked = b.locked;
    c.lockLo = b.lockLo;
    c.lockHi = b.lockHi;
    c.omega = b.omega;
}

/// Tyre impulses, twice over all wheels with accumulated clamping.
void solveTyres(btRigidBody& rb, std::vector<WheelContact>& contacts) {
    for (int pass = 0; pass < 2; ++pass) {
        for (WheelContact& c : contacts) {
            btVector3 v = velocityAt(&rb, c.point) - velocityAt(c.ground, c.point);
            const float vx = v.dot(c.forward);
            float jx;
            if (c.locked) {
                jx = std::clamp(c.jx - vx / c.wx, c.lockLo, c.lockHi);
            } else {
                const float r = c.radius;
                jx = std::clamp(c.jx + (c.omega * r - vx) / (r * r / c.inertia + c.wx), -c.boundX, c.boundX);
                c.omega -= (jx - c.jx) * r / c.inertia;
            }
            if (jx != c.jx) impulse(rb, c.ground, c.forward * (jx - c.jx), c.applyAt);
            c.jx = jx;

            v = velocityAt(&rb, c.point) - velocityAt(c.ground, c.point);
            const float jy = std::clamp(c.jy - v.dot(c.side) / c.wy, -c.boundY, c.boundY);
            if (jy != c.jy) impulse(rb, c.ground, c.side * (jy - c.jy), c.applyAt);
            c.jy = jy;
        }
    }
}

/// What the game reads: the slip left after the solve, the load, the frame.
void writeBack(const btRigidBody& rb, std::vector<WheelContact>& contacts, bool simulate, float h) {
    for (WheelContact& c : contacts) {
        WheelState& w = *c.w;
        const btVector3 v = velocityAt(&rb, c.point) - velocityAt(c.ground, c.point);
        const float vx = v.dot(c.forward), vy = v.dot(c.side);
        const float denom = std::max(std::fabs(vx), kMinSlipSpeed);
        w.omega = simulate ? c.omega : 0.0f;
        w.compression = c.compression;
        w.grounded = true;
        w.hit.point = phys::cs(c.point);
        w.hit.normal = phys::cs(c.normal);
        w.hit.forwardDir = phys::cs(c.forward);
        w.hit.sidewaysDir = phys::cs(c.side);
        w.hit.force = c.spring;
        w.hit.forwardSlip = simulate ? (w.omega * c.radius - vx) / denom : 0.0f;
        w.hit.sidewaysSlip = simulate ? std::atan2(vy, denom) : 0.0f;
        w.rollDegrees = mathf::repeat(w.rollDegrees + w.omega * h * kRad2Deg, 360.0f);
    }
}

}  // namespace

namespace wheel {

BrakeDecision decideBrake(float inertia, float radius, float omega, float vx, float wx, float boundX, float brakeImpulse) {
    BrakeDecision d;
    d.omega = omega;
    if (brakeImpulse <= 0) return d;
    // The tyre impulse that would stop the slide, within what the tyre can give; what is left of
    // the wheel's angular momentum after it is what the brake must hold.
    const float jLock = std::clamp(-vx / wx, -boundX, boundX);
    const float left = inertia * omega - jLock * radius;
    if (std::fabs(left) <= brakeImpulse) {
        d.locked = true;
        d.lockLo = std::max(-boundX, (inertia * omega - brakeImpulse) / radius);
        d.lockHi = std::min(boundX, (inertia * omega + brakeImpulse) / radius);
        d.omega = 0;
    } else {
        d.omega -= std::copysign(brakeImpulse / inertia, left);
    }
    return d;
}

}  // namespace wheel

void PhysicsWorld::Impl::stepVehicles(float h) {
    if (wheels.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    movers.clear();
    if (wheelRegions) {
        // Where the moving objects are for this sub-step's rays (the broadphase's boxes are a sub-step old).
        auto add = [&](btCollisionObject* o) {
            MoverBox box{o, {}, {}};
            o->getCollisionShape()->getAabb(o->getWorldTransform(), box.lo, box.hi);
            movers.push_back(box);
        };
        for (BodyState* b : bodies) {
            if (!b->inWorld) continue;
            add(b->body.get());
            for (ColliderState* f : b->followers)
                if (f->inWorld) add(f->object.get());
        }
    }
    for (BodyState* b : bodies)
        if (b->inWorld && !b->wheels.empty()) stepVehicle(*b, h);
    wheelSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PhysicsWorld::Impl::stepVehicle(BodyState& b, float h) {
    btRigidBody& rb = *b.body;
    const bool simulate = !b.owner->isKinematic && rb.getInvMass() > 0;
    VehicleFrame f;
    f.objT = rb.getWorldTransform() * btTransform(btQuaternion::getIdentity(), -phys::bt(b.com));
    const btMatrix3x3& basis = f.objT.getBasis();
    f.right = basis.getColumn(0);
    f.up = basis.getColumn(1);
    f.ahead = basis.getColumn(2);
    f.g = world.getGravity().length();
    f.gLoad = f.g > 0 ? f.g : 9.81f;
    f.mask = layerMasks[static_cast<size_t>(b.link.layer)];

    // 1. Contacts: a ray down the travel of each wheel; wheels in the air only spin down.
    std::vector<WheelContact>& contacts = scratch;
    contacts.clear();
    for (WheelState* w : b.wheels) {
        const WheelInputs in = readInputs(*w, h);
        const btVector3 top = f.objT * w->mount;
        RayQuery ray(top, top - f.up * (in.travel + in.radius), f.mask, false, &b);
        if (wheelRegions) castRayNear(world, ray, w->region, staticRevision, rb.getLinearVelocity() * kRegionAhead, kRegionMargin, movers);
        else castRay(world, ray);
        if (ray.hasHit() && ray.normal.dot(f.up) > kMinGroundCosine) contacts.push_back(makeContact(*w, in, ray, rb, f));
        else spinInTheAir(*w, in, h);
    }

    btVector3 dv(0, 0, 0), dw(0, 0, 0);
    if (simulate) {
        applySuspension(rb, contacts, h, dv, dw);                           // 2. springs and bump stops
        for (WheelContact& c : contacts) frictionBoundsAndBrake(rb, c, h);  // 3. tyre bounds, brake lock
        solveTyres(rb, contacts);                                           // 4. tyre impulses
    }
    writeBack(rb, contacts, simulate, h);  // 5. what the game reads

    if (simulate) {
        rb.setLinearVelocity(rb.getLinearVelocity() - dv);
        rb.setAngularVelocity(rb.getAngularVelocity() - dw);
    }
}

}  // namespace cs
