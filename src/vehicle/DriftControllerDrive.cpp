// The car's physics step: input, drive and brakes, the speed cap, the hand brake, revs and gears,
// down-force and traction control, in that order. The steering and drift assistance it calls are
// in DriftControllerSteering.cpp, the input in DriftControllerInput.cpp, the progress check in
// DriftControllerProgress.cpp.

#include <algorithm>
#include <cmath>

#include "audio/CarSoundController.h"
#include "core/foundation/Mathf.h"
#include "core/foundation/Random.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

// Unclamped linear blend: t outside 0..1 extrapolates, so callers pass a t that is already in
// range.
float ulerp(float from, float to, float t) { return (1 - t) * from + t * to; }
// Rises steeply first and flattens towards 1: x = 0.2 gives 1 − 0.8² = 0.36, x = 0.8 gives 0.96.
float curveFactor(float x) { return 1 - (1 - x) * (1 - x); }

}  // namespace

bool DriftController::driverMayAccelerate() const {
    // A scene without the game's flow (a proving ground, a preview) lets the car drive freely.
    return Game::ins ? Game::ins->gameRunning() : true;
}

void DriftController::OnPhysicsStep() {
    if (!initialized || !m_Rigidbody) return;
    const GameManager* flow = GameManager::ins;
    const GameState state = flow ? flow->gameState : GameState::Running;
    // The lap clock runs only in the Running state; a scene without a GameManager counts as
    // Running.
    if (state == GameState::Running) lapTime += Time::deltaTime();
    const bool finished = state == GameState::LevelCompletedAnimation || state == GameState::LevelCompleted;
    if (finished && Game::ins && Game::ins->bParkingMission) {
        // A finished parking mission drops the car to 75 % of its speed on each step and skips
        // input, drive and the progress check altogether.
        scaleVelocity(0.75f);
        return;
    }

    float h = 0;
    processInput(h);
    // Clears the brake and reverse share of the pedal value as well as the throttle; the hand
    // brake in h still works.
    if (!driverMayAccelerate()) verticalInput = 0;

    float a = verticalInput;
    if (levelCompletedBrakeTime > Time::time()) {
        isBreaking = true;
        // The field is set along with a because ApplyDrive reads verticalInput directly when it
        // decides whether to bleed off speed.
        verticalInput = -0.5f;
        a = -0.5f;
    }
    handBrake = h;
    // The same signed value goes in twice and Move splits it by sign: −0.5 becomes accel 0 and
    // footbrake 0.5, +0.8 becomes accel 0.8 and footbrake 0.
    Move(horizontalInput, a, a, h);
    closestNode();
}

void DriftController::Move(float steering, float accel, float footbrake, float handbrake) {
    // The wheel models only show the colliders' poses; nobody sees them in a headless run.
    if (scene().presented()) updateWheelPoses();

    steering = std::clamp(steering, -1.0f, 1.0f);
    accel = std::clamp(accel, 0.0f, 1.0f);
    footbrake = -std::clamp(footbrake, -1.0f, 0.0f);
    handbrake = std::clamp(handbrake, 0.0f, 1.0f);
    accelInput_ = accel;
    brakeInput_ = footbrake;

    const float v = speedMs();
    m_SteerAngle = steering * m_MaximumSteerAngle;
    updateCustomAxis();
    m_RearSteerAngle = InputTurn * DriftAttackAngle;
    trackHeading();
    updateSteerControl();
    runDriftMode(v, handbrake);
    applySteerAngles();
    applyRearFriction(v);
    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();

    // Has to follow ApplyDrive, because it replaces the brake torque written there for wheels 2
    // and 3. Pedal braking therefore stays on the front pair, while the rear pair gets the hand
    // brake's torque, or zero when it is released.
    const float rearBrake = handbrake > 0 ? handbrake * m_MaxHandbrakeTorque : 0.0f;
    for (int i = 2; i < 4; ++i)
        if (WheelCollider* w = m_WheelColliders[i].get()) w->brakeTorque = rearBrake;

    CalculateRevs();
    GearChanging();
    AddDownForce();
    // Comes last, so the torque it settles on is what ApplyDrive uses in the next step.
    TractionControl();
}

void DriftController::ApplyDrive(float accel, float footbrake) {
    auto wheel = [this](int i) { return m_WheelColliders[i].get(); };
    if (m_CarDriveType == CarDriveType::RearWheelDrive) {
        // Base torque of each rear wheel. With 1000 N·m available and full throttle it is 400; the
        // first matching case below then scales it, for example to 800 for a player turning hard
        // below 20 mph, or 600 with the hand brake on.
        float t = m_CurrentTorque * 0.4f * accel;
        const float mph = getCurrentSpeed();
        const float turn = std::fabs(horizontalInput);
        const float throttle = verticalInput;
        if (!bAICar && turn > 0.5f && throttle > 0.8f && mph < 20) t *= handBrake > 0 ? 1.5f : 2.0f;
        else if (mph < 50 && throttle > 0.1f && turn <= 0.1f) t *= 2;
        else if (bAICar && mph < 20 && throttle > 0.1f && turn >= 0.1f) t *= 0.5f;
        else if (!bAICar && mph < 20 && throttle > 0.1f && turn > 0.1f && turn < 0.5f) t *= 0.5f;
        if (mph > 30)
            for (int i = 0; i < 2; ++i)
                if (WheelCollider* w = wheel(i)) w->motorTorque = t * 0.25f;
        for (int i = 2; i < 4; ++i)
            if (WheelCollider* w = wheel(i)) w->motorTorque = t;
    } else {
        // Each wheel takes a quarter, so the four together deliver m_CurrentTorque × accel.
        for (int i = 0; i < 4; ++i)
            if (WheelCollider* w = wheel(i)) w->motorTorque = m_CurrentTorque * 0.25f * accel;
    }

    const float now = Time::time();
    // Arms reverse once per stop. Without the reverseEnabled test the 0.6 s wait would restart on
    // every step at standstill and never run out. Reaching 0.5 mph disarms it but leaves
    // reverseTime alone, so a car already backing up keeps its reverse torque.
    if (getCurrentSpeed() < 0.5f && !reverseEnabled) {
        reverseEnabled = true;
        reverseTime = now + 0.6f;
    } else if (getCurrentSpeed() >= 0.5f) {
        reverseEnabled = false;
    }

    for (int i = 0; i < 4; ++i) {
        WheelCollider* w = wheel(i);
        const float mph = getCurrentSpeed();
        if (mph > 10 && forwardMotionAngle() < kForwardMotionLimit) {
            if (w) w->brakeTorque = m_BrakeTorque * footbrake;
            // This sits inside the wheel loop, so the factor applies once per wheel: 0.995 four
            // times leaves about 98 % of the speed after one step. Speed is read again for each
            // wheel, so a car that falls to 10 mph midway leaves this branch for the remaining
            // wheels.
            if (verticalInput < 0) scaleVelocity(mph > 70 ? 0.995f : 0.999f);
            if (handBrake > 0) scaleVelocity(getCurrentSpeed() > 70 ? 0.998f : getCurrentSpeed() > 17 ? 0.999f : 0.8f);
        } else if (footbrake > 0 && levelCompletedBrakeTime > now) {
            // Finish braking brings the car to rest. The brake pedal turns into reverse once the
            // car has stopped, which would back the finished car away from the line.
            if (!w) continue;
            w->motorTorque = 0;
            w->brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0 && reverseTime < now) {
            if (!w) continue;
            // Brakes are released so that they don't hold the car against the reverse torque. A
            // rear-wheel-drive car is pushed back by wheels 2 and 3 only.
            w->brakeTorque = 0;
            if (m_CarDriveType == CarDriveType::FourWheelDrive || i >= 2) w->motorTorque = -m_ReverseTorque * footbrake;
        }
    }
}

void DriftController::CapSpeed() {
    const float s = speedMs();
    if (!bAICar) updateSpeedLabel(s);
    // The top speed is in mph, as the gears read it, whatever unit the player reads the dashboard
    // in: reading it in km/h took a fifth off a car's top speed when the player chose km/h.
    if (s * kMph <= m_Topspeed) return;
    const Vec3 velocity = m_Rigidbody->velocity();
    const float length = velocity.magnitude();
    const Vec3 direction = length > 1e-5f ? velocity / length : Vec3{};
    // Shortens the velocity to the limit and keeps its direction, so a slide stays a slide. A top
    // speed of 200 mph gives about 89.4 m/s.
    m_Rigidbody->setVelocity(direction * (m_Topspeed / kMph));
}

void DriftController::CalculateGearFactor() {
    const float n = static_cast<float>(std::max(NoOfGears, 1));
    const float f = m_Topspeed != 0 ? std::fabs(getCurrentSpeed() / m_Topspeed) : 0.0f;
    // Each gear covers an equal share of the top speed. With 5 gears and 200 mph, gear 2 spans
    // 0.4..0.6, or 80..120 mph, so 100 mph gives a target of 0.5.
    const float lo = static_cast<float>(m_GearNum) / n;
    const float hi = static_cast<float>(m_GearNum + 1) / n;
    const float target = lo == hi ? 0.0f : std::clamp((f - lo) / (hi - lo), 0.0f, 1.0f);
    // Closes part of the gap per step, 10 % at a 0.02 s step, so the revs glide to their new level
    // after a shift instead of jumping.
    m_GearFactor = std::lerp(m_GearFactor, target, std::clamp(5 * Time::deltaTime(), 0.0f, 1.0f));
}

void DriftController::CalculateRevs() {
    CalculateGearFactor();
    const float x = static_cast<float>(m_GearNum) / static_cast<float>(std::max(NoOfGears, 1));
    // With m_RevRangeBoundary at 1 the upper end is 1 in every gear and only the lower end climbs.
    // Gear 2 of 5 starts at 1 − 0.6² = 0.64, so a gear factor of 0.5 gives revs of 0.82.
    const float low = ulerp(0, m_RevRangeBoundary, curveFactor(x));
    const float high = ulerp(m_RevRangeBoundary, 1, x);
    revs_ = ulerp(low, high, m_GearFactor);
}

// Moves at most one gear per step. Both comparisons are strict, so a speed exactly on the edge
// between two gears causes no shift.
void DriftController::GearChanging() {
    const int n = std::max(NoOfGears, 1);
    const float f = m_Topspeed != 0 ? std::fabs(getCurrentSpeed() / m_Topspeed) : 0.0f;
    const int g = m_GearNum;
    const float lo = static_cast<float>(g) / static_cast<float>(n);
    const float hi = static_cast<float>(g + 1) / static_cast<float>(n);
    CarSoundController* sound = carSoundController.get();
    if (g > 0 && f < lo) {
        startSequence(BackFire());
        m_GearNum = g - 1;
        if (sound) {
            if (m_GearNum > 1) {
                sound->playTurboSound();
                sound->playGearShiftDelay();
                sound->playExhaustBlastSound();
            } else {
                sound->playDownShiftSound();
            }
        }
    } else if (f > hi && m_GearNum < n - 1) {
        m_GearNum += 1;
        // Down-shifts leave last_gear alone, so a car hovering around one edge (2 to 3, back to 2,
        // up to 3 again) gets the flash, the sounds and the torque cut only on the first climb.
        if (m_GearNum != last_gear) {
            startSequence(BackFire());
            if (sound) {
                sound->playTurboSound();
                sound->playGearShiftDelay();
            }
            startSequence(MotorDisengage());
            last_gear = m_GearNum;
        }
    }
}

void DriftController::AddDownForce() {
    WheelCollider* front = m_WheelColliders[0].get();
    RigidBody* body = front ? front->attachedRigidbody() : nullptr;
    if (!body) return;
    // Grows linearly with speed, 3000 N at 30 m/s with a setting of 100, and pushes along the
    // car's own down axis, so it also presses the car onto a banked or sloping road.
    body->addForce(-transform().up() * m_Downforce * body->velocity().magnitude(), ForceMode::Force);
}

void DriftController::TractionControl() {
    const int first = m_CarDriveType == CarDriveType::RearWheelDrive ? 2 : 0;
    for (int i = first; i < 4; ++i) {
        WheelHit hit;
        WheelCollider* w = m_WheelColliders[i].get();
        const bool grounded = w && w->GetGroundHit(hit);
        // Every driven wheel adjusts the one shared torque in turn, so a step can change it by up
        // to four increments, or two with rear-wheel drive. A wheel off the ground reports zero
        // slip.
        AdjustTorque(grounded ? hit.forwardSlip : 0.0f);
    }
}

void DriftController::AdjustTorque(float forwardSlip) {
    // The test against zero lets the torque dip below zero by less than one cut: with
    // m_TractionControl at 0.5, 3 falls to −2 and the next wheel raises it to 3 again.
    if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0) {
        m_CurrentTorque -= 10 * m_TractionControl;
    } else {
        m_CurrentTorque += 10 * m_TractionControl;
        if (m_CurrentTorque > m_MaxTorque) m_CurrentTorque = m_MaxTorque;
    }
}

void DriftController::backFire() { startSequence(BackFire()); }

// Two flashes over 0.2 to 0.3 s; the random waits vary the gap and the length of the second one.
Sequence DriftController::BackFire() {
    backfire = true;
    co_await wait(0.1f);
    backfire = false;
    co_await wait(Random::range(0.05f, 0.1f));
    backfire = true;
    co_await wait(Random::range(0.05f, 0.1f));
    backfire = false;
}

Sequence DriftController::MotorDisengage() {
    co_await wait(0.1f);
    // Read after the first wait, so it holds the torque at the moment of the cut. TractionControl
    // keeps running during the 0.3 s gap and may raise the torque from zero; the final assignment
    // overwrites whatever it built.
    const float saved = m_CurrentTorque;
    prevTorque = saved;
    m_CurrentTorque = 0;
    co_await wait(0.3f);
    m_CurrentTorque = saved;
}

void DriftController::updateWheelPoses() {
    for (int i = 0; i < 4; ++i) {
        WheelCollider* w = m_WheelColliders[i].get();
        SceneObject* mesh = m_WheelMeshes[i].get();
        if (!w || !mesh) continue;
        Vec3 position;
        Quat rotation;
        w->GetWorldPose(position, rotation);
        mesh->transform().setPosition(position);
        mesh->transform().setRotation(rotation);
    }
}

float DriftController::speedMs() const { return m_Rigidbody ? m_Rigidbody->velocity().magnitude() : 0.0f; }

float DriftController::yaw() const { return transform().eulerAngles().y; }

// 0 degrees is driving straight ahead and 180 is straight back, so a drift at 40 degrees still
// counts as forward motion for the brake pedal.
float DriftController::forwardMotionAngle() const {
    return Vec3::angle(transform().forward(), m_Rigidbody ? m_Rigidbody->velocity() : Vec3{});
}

// Needs a rigid body. OnPhysicsStep returns early when there is none, and a new caller must make
// sure of the same.
void DriftController::scaleVelocity(float factor) { m_Rigidbody->setVelocity(m_Rigidbody->velocity() * factor); }

}  // namespace cs
