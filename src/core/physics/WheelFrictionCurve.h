#pragma once
// Plain records of the wheel collider: the tyre's friction curve, the suspension spring and the
// ground hit it reports.

#include "core/foundation/Vec.h"
#include "core/scene/Fields.h"

namespace cs {

class Collider;

/// Friction coefficient over slip: rises from 0 to extremumValue at extremumSlip (zero slope at the
/// top), eases to asymptoteValue at asymptoteSlip and stays there; everything times stiffness.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    static void describe(Fields<WheelFrictionCurve>& f);
    /// The coefficient at |slip| (slip ratio forwards, slip angle in radians sideways).
    [[nodiscard]] float evaluate(float slip) const;
    /// The largest coefficient the curve reaches.
    [[nodiscard]] float peak() const;
    bool operator==(const WheelFrictionCurve&) const = default;
};

/// Suspension spring: force = preload + spring·(compression − target) + damper·compression rate.
struct JointSpring {
    float spring = 35000.0f;      // N/m
    float damper = 4000.0f;       // N·s/m
    float targetPosition = 0.5f;  // rest position as a share of the travel: 0 fully extended, 1 fully compressed

    static void describe(Fields<JointSpring>& f);
    bool operator==(const JointSpring&) const = default;
};

/// Where and how a wheel touches the ground. All zero for a wheel in the air.
struct WheelHit {
    Vec3 point;           // contact point on the ground, world, m
    Vec3 normal;          // ground normal, world, unit
    Vec3 forwardDir;      // the wheel's rolling direction in the contact plane
    Vec3 sidewaysDir;     // the wheel's right in the contact plane
    float force = 0.0f;   // suspension load, N
    float forwardSlip = 0.0f;   // (ω·r − v_forward) / max(|v_forward|, 1 m/s); positive while spinning
    float sidewaysSlip = 0.0f;  // slip angle, rad; positive while sliding towards sidewaysDir
    /// The ground collider; valid until objects are destroyed at the end of the frame.
    Collider* collider = nullptr;
};

}  // namespace cs
