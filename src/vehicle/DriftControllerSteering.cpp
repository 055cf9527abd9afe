// Steering and drift assistance: the heading without wrap-around, the drift reference the front
// wheels counter-steer towards, the drift amount of each drift mode, the four steer angles, the
// rear grip over speed and the steer helper. Also the smoothed keyboard axis.

#include <algorithm>
#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Time.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

float rearSlip(const Ref<WheelCollider>& wheel) {
    WheelHit hit;
    return wheel && wheel->GetGroundHit(hit) ? hit.sidewaysSlip : 0.0f;
}

}  // namespace

void DriftController::updateCustomAxis() {
    // The "Horizontal" axis smoothed like a stick: in at 1.3 per second, back to rest at 1.1.
    const float raw = Input::getAxisRaw("Horizontal");
    // Unscaled time keeps the axis moving at the same rate while game time is slowed or stopped.
    const float u = Time::unscaledDeltaTime();
    if (raw == 0) {
        // The size shrinks and the sign is put back, so the axis stops at 0 instead of swinging
        // past it: 0.01 less 0.022, at a step of 0.02 s, gives 0.
        const float s = CustomAxis >= 0 ? 1.0f : -1.0f;
        CustomAxis = s * mathf::clamp01(std::fabs(CustomAxis) - 1.1f * u);
    } else {
        CustomAxis = std::clamp(CustomAxis + raw * 1.3f * u, -1.0f, 1.0f);
    }
}

// turnAngleY adds up the yaw changes, so it runs on past 360 where the transform's yaw starts
// again. Going from 359 to 1 gives x = 358, folded to −2, and turnAngleY grows by 2.
void DriftController::trackHeading() {
    const float y = yaw();
    float x = prev - y;
    x = std::clamp(x - std::floor(x / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (x > 180) x -= 360;
    diff = x;
    prev = y;
    turnAngleY -= diff;
}

// steerControl is measured in the negated heading, so −turnAngleY means no drift angle. The limits
// move with the car and keep the reference within 60 degrees of it; full input at a sensitivity of
// 25 shifts it by 25 degrees per second.
void DriftController::updateSteerControl() {
    const float dt = Time::deltaTime();
    steerControl = std::clamp(steerControl - dt * InputTurn * driftSensitivity, -turnAngleY - 60, -turnAngleY + 60);
}

void DriftController::runDriftMode(float v, float handbrake) {
    switch (m_DriftType) {
        case DriftType::Automatic: automaticDrift(v, handbrake); break;
        case DriftType::Assisted_Manual: assistedManualDrift(v); break;
        case DriftType::Manual_NoAssits: manualNoAssistDrift(); break;
    }
}

void DriftController::automaticDrift(float v, float handbrake) {
    autoMode = true;
    // Uses the threshold as it stood before this call, since calculateDriftAttackAngleAndSpeed
    // sets it to 3 only afterwards. Below the threshold the offset is negative, which
    // applySteerAngles turns into a blend of 0.
    speedoffset = v - SpeedThreshold;
    calculateSteerControl(v);
    calculateDriftAttackAngleAndSpeed(handbrake);
}

// Eases the reference back to the heading, which fades the counter-steer out. Low speed and absent
// input each close part of the gap, and both can act in one call: a rate of 0.5 at 0.02 s closes 1
// percent.
void DriftController::calculateSteerControl(float v) {
    const float dt = Time::deltaTime();
    if (v < SpeedThreshold) steerControl = std::lerp(steerControl, -turnAngleY, mathf::clamp01(0.5f * dt));
    if (InputTurn == 0) {
        const float k = getCurrentSpeed() < 20 ? 0.4f : 0.5f;
        steerControl = std::lerp(steerControl, -turnAngleY, mathf::clamp01(k * dt));
    }
}

void DriftController::calculateDriftAttackAngleAndSpeed(float handbrake) {
    m_MaxHandbrakeTorque = 200;
    driftSensitivity = 25;
    SpeedThreshold = 3;
    const float sL = rearSlip(m_WheelColliders[2]);
    const float sR = rearSlip(m_WheelColliders[3]);
    // 40 without slip, 20 from a combined slip of 1 on: slips of 0.3 and −0.2 give 30.
    float angle = std::clamp(40 - 20 * (std::fabs(sL) + std::fabs(sR)), 20.0f, 40.0f);
    if (handbrake > 0) {
        if (getCurrentSpeed() > 20) {
            angle = 100;
            if (!bAICar) driftSensitivity = 50;
        }
        m_SteerHelper = 0;
    } else {
        m_SteerHelper = defaultSteerHelper;
    }
    DriftAttackAngle = angle;

    const float mph = getCurrentSpeed();
    // Comes after the hand-brake branch, so in this speed band 60 replaces the 25 or 50 chosen
    // above.
    if (!bAICar && mph > 15 && mph < 22 && (handbrake > 0 || (std::fabs(InputTurn) > 0.7f && verticalInput > 0.9f)))
        driftSensitivity = 60;
    if ((std::fabs(sL) > 0.1f || std::fabs(sR) > 0.1f) && getCurrentSpeed() > 15 &&
        (std::fabs(InputTurn) < 0.5f || verticalInput < 0.9f))
        scaleVelocity(0.995f);
    const float now = getCurrentSpeed();
    if (now > 20 && now < 30 && verticalInput > -0.2f && verticalInput < 0.2f) scaleVelocity(1.01f);
}

void DriftController::assistedManualDrift(float v) {
    const float dt = Time::deltaTime();
    // A drift car also kicks its tail out on the throttle: full power at nearly full lock builds half a
    // drift, as the hand brake would but without its slowing, and holds it while the lock is held.
    // Below 20 mph the full-lock torque doubling already spins the rear tyres.
    const bool powerOver = !bAICar && m_Preset == SelectPreset::Drift && m_CarDriveType == CarDriveType::RearWheelDrive &&
                           verticalInput > 0.8f && std::fabs(InputTurn) > 0.7f && getCurrentSpeed() >= 20;
    if (isBreaking && v > SpeedThreshold) {
        speedoffset += 3 * dt;
        if (speedoffset > TractionThreshold * 0.5f) scaleVelocity(0.993f);
    } else if (powerOver && v > SpeedThreshold && speedoffset < kPowerOverShare * TractionThreshold) {
        speedoffset = std::min(speedoffset + 3 * dt, kPowerOverShare * TractionThreshold);
    }
    if (speedoffset > TractionThreshold) speedoffset = TractionThreshold;
    if (speedoffset > 0) {
        if (std::fabs(InputTurn) > 0.1f && v > SpeedThreshold) speedoffset += 0.2f * dt;
        else if (!isBreaking) speedoffset -= 2 * dt;
    }
    if (speedoffset < 0) speedoffset = 0;
    if (!isBreaking) {
        if (speedoffset == 0) steerControl = -turnAngleY;
    } else if (v < SpeedThreshold) {
        scaleVelocity(0.99f);
    }
}

void DriftController::manualNoAssistDrift() {
    const float dt = Time::deltaTime();
    SpeedThreshold = 100;
    frictionVal = std::clamp(frictionVal + (isBreaking ? -3 * dt : dt), 0.3f, 1.0f);
    if (!m_WheelColliders[2]) return;
    WheelFrictionCurve curve = m_WheelColliders[2]->sidewaysFriction;
    curve.extremumValue = frictionVal;
    for (int i = 2; i < 4; ++i)
        if (WheelCollider* w = m_WheelColliders[i].get()) w->sidewaysFriction = curve;
}

void DriftController::applySteerAngles() {
    float t;
    // A zero threshold means any drift amount is a full drift.
    const float amount = TractionThreshold > 0 ? speedoffset / TractionThreshold : (speedoffset > 0 ? 1.0f : 0.0f);
    if (CounterSteerOffset == 0) {
        t = mathf::clamp01(amount);
    } else {
        // The lower bound keeps the difference from going negative, and the offset must not exceed
        // 1 for the clamp to be valid. Offset 0.2, axis 0.7 and a full drift give t = 0.5.
        const float axis = std::clamp(std::fabs(CustomAxis), CounterSteerOffset, 1.0f);
        t = mathf::clamp01((axis - CounterSteerOffset) * amount);
    }
    const float front = m_SteerAngle + ((-turnAngleY - steerControl) - m_SteerAngle) * t;
    for (int i = 0; i < 2; ++i)
        if (WheelCollider* w = m_WheelColliders[i].get()) w->steerAngle = front;
    for (int i = 2; i < 4; ++i)
        if (WheelCollider* w = m_WheelColliders[i].get()) w->steerAngle = -m_RearSteerAngle * t;
}

void DriftController::applyRearFriction(float v) {
    if (!m_WheelColliders[2] || FrictionCurve.length() == 0) return;
    // The curve is read over speed in units of the drift threshold; a zero threshold reads its end.
    const float x = SpeedThreshold > 0 ? v / SpeedThreshold : (v > 0 ? 1e6f : 0.0f);
    WheelFrictionCurve curve = m_WheelColliders[2]->sidewaysFriction;
    curve.extremumSlip = 1 - FrictionCurve.evaluate(x);
    for (int i = 2; i < 4; ++i)
        if (WheelCollider* w = m_WheelColliders[i].get()) w->sidewaysFriction = curve;
}

void DriftController::SteerHelper() {
    for (const Ref<WheelCollider>& wheel : m_WheelColliders) {
        WheelHit hit;
        if (wheel) wheel->GetGroundHit(hit);
        if (hit.normal.sqrMagnitude() < 1e-10f) return;  // a wheel in the air: no help this step
    }
    const float y = yaw();
    // A yaw jump of 10 degrees or more turns nothing and only renews m_OldRotation. It can come
    // from a flight, during which the early return leaves the old yaw standing, or from crossing
    // 359 to 1.
    if (std::fabs(m_OldRotation - y) < 10) {
        // The velocity follows part of the car's turn: 4 degrees with a helper of 0.5 turn it by
        // 2, and a helper of 0 leaves its direction alone.
        const Quat turn = Quat::angleAxis((y - m_OldRotation) * m_SteerHelper, Vec3::up());
        m_Rigidbody->setVelocity(turn * m_Rigidbody->velocity());
    }
    m_OldRotation = y;
}

}  // namespace cs
