#pragma once
// The brake's decision for one grounded wheel in one sub-step, apart from the solver so that it
// can be read and tested on its own. Plain numbers in, plain numbers out.

namespace cs::wheel {

struct BrakeDecision {
    bool locked = false;  // the brake holds the wheel still against the tyre this sub-step
    float lockLo = 0;     // N·s: the forward tyre impulse the locked wheel can take, lower end
    float lockHi = 0;     // N·s: upper end
    float omega = 0;      // rad/s: the wheel's spin after the brake (0 when locked)
};

/// Can a brake of `brakeImpulse` (N·m·s this sub-step) hold a wheel of `inertia` (kg·m²) and
/// `radius` (m) spinning at `omega` (rad/s) still, against the tyre impulse that would stop the
/// contact's forward slide `vx` (m/s, at `wx` m/s per N·s, bounded by ±`boundX` N·s)? Then the wheel
/// locks and the tyre may push within the interval the brake can react. Otherwise the brake slips
/// at its full torque against the wheel's remaining spin. With no brake the wheel turns on as it is.
[[nodiscard]] BrakeDecision decideBrake(float inertia, float radius, float omega, float vx, float wx, float boundX,
                                        float brakeImpulse);

}  // namespace cs::wheel
