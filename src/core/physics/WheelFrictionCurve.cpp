/*
 * Evaluates the tyre curve as a parabola, a smoothstep and a constant, using the slip's magnitude
 * so both directions grip alike. Results are never below zero.
 */
#include "WheelFrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace cs {

void WheelFrictionCurve::describe(Fields<WheelFrictionCurve>& f) {
    f.add("extremumSlip", &WheelFrictionCurve::extremumSlip);
    f.add("extremumValue", &WheelFrictionCurve::extremumValue);
    f.add("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    f.add("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    f.add("stiffness", &WheelFrictionCurve::stiffness);
}

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::fabs(slip);
    // Infinite or NaN slip counts as full sliding.
    if (!std::isfinite(s)) return std::max(asymptoteValue * stiffness, 0.0f);
    const float e = std::max(extremumSlip, 0.0f);
    float value;
    // With an extremum slip of 0 this branch is never taken, which avoids dividing by zero.
    if (s < e) {
        // Rises from 0 with zero slope at the extremum.
        const float t = s / e;
        value = extremumValue * (2.0f * t - t * t);
    } else if (s < asymptoteSlip) {
        // Smoothstep from the extremum down (or up) to the asymptote.
        const float t = (s - e) / (asymptoteSlip - e);
        // For slips 0.4 and 0.8 with values 1 and 0.5, a slip of 0.6 gives t = 0.5 and a value of
        // 0.75.
        value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
    } else {
        value = asymptoteValue;
    }
    return std::max(value * stiffness, 0.0f);
}

// The larger end value suffices, since neither curved piece overshoots its ends.
float WheelFrictionCurve::peak() const { return std::max(std::max(extremumValue, asymptoteValue) * stiffness, 0.0f); }

void JointSpring::describe(Fields<JointSpring>& f) {
    f.add("spring", &JointSpring::spring);
    f.add("damper", &JointSpring::damper);
    f.add("targetPosition", &JointSpring::targetPosition);
}

}  // namespace cs
