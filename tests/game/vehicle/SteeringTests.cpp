// Heading, the drift reference and each drift mode, the steer helper, collision vibration and the
// wheels' camber, on a shipped car.

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/AICar.h"
#include "core/foundation/Mathf.h"
#include "core/physics/WheelCollider.h"
#include "core/platform/DeviceServices.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/PrefKeys.h"
#include "game/vehicle/DriveScene.h"
#include "vehicle/WheelTransform.h"

namespace cs::test {
namespace {

using Mode = DriftController::DriftType;

class Steering : public DriveScene {
protected:
    // The expected numbers of the tests rest on these settings. With SpeedThreshold 5, for
    // instance, 10 m/s reads the friction curve at x = 2. Automatic and Manual_NoAssits put their
    // own SpeedThreshold in place of this one.
    DriftController& inMode(Mode mode, bool player = true) {
        return spawn("Hatch.json", player, 0, "", [mode](DriftController& car) {
            car.m_DriftType = mode;
            car.m_Preset = DriftController::SelectPreset::Custom;
            car.SpeedThreshold = 5;
            car.TractionThreshold = 4;
            car.CounterSteerOffset = 0;
        });
    }
    // Lifts the car clear of the ground and keeps it turning at `degreesPerSecond`.
    void spinInTheAir(DriftController& car, float seconds, float degreesPerSecond) {
        // Adding 0.5 rounds to the nearest step, so a quotient a hair below a whole number does
        // not lose one.
        const int steps = static_cast<int>(seconds / Time::kPhysicsStep + 0.5f);
        car.m_Rigidbody->angularDrag = 0;
        for (int i = 0; i < steps; ++i) {
            // Spin, velocity and height are written again before each frame, so gravity never
            // gathers more than one step of fall and the wheels stay off the ground.
            car.m_Rigidbody->setAngularVelocity({0, degreesPerSecond * kDeg2Rad, 0});
            car.m_Rigidbody->setVelocity({});
            Vec3 p = car.transform().position();
            car.transform().setPosition({p.x, 20, p.z});
            engine.frame(Time::kPhysicsStep);
        }
    }
};

TEST_F(Steering, HeadingIsTrackedWithoutWrapAround) {
    DriftController& car = spawn("Hatch.json", true, 270);
    EXPECT_NEAR(car.turnAngleY, -90, 0.5f) << "the starting yaw brought into -180..180";
    spinInTheAir(car, 3, 180);  // one and a half turns to the right
    // From -90, 3 s at 180 degrees per second add 540 and give 450. A heading wrapped at 180 would
    // read 90 here. One step turns the car 3.6 degrees, so the tolerance covers a step of lag.
    EXPECT_NEAR(car.turnAngleY, 450, 6.0f);
    // steerControl holds the heading negated, so the sum is the gap between the two and is 0 when
    // they agree.
    EXPECT_LE(std::fabs(car.steerControl + car.turnAngleY), 60.001f) << "the reference stays within 60 degrees";
}

TEST_F(Steering, AssistedManualBuildsTheDriftOnTheHandBrakeAndLetsItDie) {
    // First what the hand brake alone takes off in that second: the same car with a traction
    // threshold so high that the drift never passes half of it.
    float brakeOnly = 0;
    {
        DriftController& car = inMode(Mode::Assisted_Manual);
        car.SpeedThreshold = 1;
        car.TractionThreshold = 100;
        setSpeed(car, 30);
        drive(car, 1, 0, 0, true);
        EXPECT_NEAR(car.speedoffset, 3.0f, 0.05f);
        brakeOnly = kmh(car);
    }
    DriftController& car = inMode(Mode::Assisted_Manual);
    car.SpeedThreshold = 1;  // the hand brake slows the car; it stays above this
    setSpeed(car, 30);
    drive(car, 1, 0, 0, true);
    // 3 per second under the hand brake, then the steering share; a straight car has none.
    EXPECT_NEAR(car.speedoffset, 3.0f, 0.05f);
    const float slowed = kmh(car);
    drive(car, 0.5f, 0);
    EXPECT_NEAR(car.speedoffset, 2.0f, 0.05f) << "released without steering: falls at 2 per second";
    car.steerControl = 30;  // a reference off to one side...
    drive(car, 1.2f, 0);
    EXPECT_EQ(car.speedoffset, 0.0f);
    EXPECT_FLOAT_EQ(car.steerControl, -car.turnAngleY) << "...snaps back once the drift has died out";
    EXPECT_LT(slowed, 30 * 3.6f * 0.9f);
    // Past half the threshold (the last third of the second) the drift slows the car by 0.7% a step.
    EXPECT_LT(slowed, brakeOnly * 0.93f) << "slowed past half the threshold";
}

TEST_F(Steering, AssistedManualInFullDriftCounterSteersAndSwingsTheTail) {
    DriftController& car = inMode(Mode::Assisted_Manual);
    // A speedoffset equal to TractionThreshold, 4 here, is the full drift, set directly instead of
    // built up with the hand brake.
    car.speedoffset = car.TractionThreshold;
    car.steerControl = -car.turnAngleY - 20;  // the car is to travel 20 degrees to the right
    stepAt(car, 40, 1, 0.5f);
    // Read after the step, because the step can move the heading; the front wheels are compared
    // with the values it left behind. At the start -heading - steerControl comes to 20.
    const float heading = car.turnAngleY;
    EXPECT_NEAR(car.m_WheelColliders[0]->steerAngle, -heading - car.steerControl, 0.01f);
    EXPECT_NEAR(car.m_WheelColliders[2]->steerAngle, -0.5f * car.DriftAttackAngle, 0.01f);
}

TEST_F(Steering, AutomaticSetsTheAttackAngleFromSpeedHandBrakeAndRearSlip) {
    // One situation and what Automatic should make of it. A negative attack accepts any angle from
    // 20 to 40 instead of one exact value.
    struct Row {
        bool player;
        float mph;
        bool handbrake;
        float attack, helper, sensitivity;  // helper < 0: the template's
    };
    const Row rows[] = {
        {true, 25, true, 100, 0, 50},
        {false, 25, true, 100, 0, 25},
        {true, 18, true, -1, 0, 60},  // attack between 20 and 40
        {true, 40, false, -1, -1, 25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mph << " mph" << (r.player ? "" : ", opponent"));
        DriftController& car = inMode(Mode::Automatic, r.player);
        // An opponent takes its hand brake from its AICar, so the flag has to be set there before
        // the step.
        if (!r.player) car.aiCar->hb = r.handbrake;
        stepAt(car, r.mph, 0, 0, r.handbrake);
        if (r.attack > 0) EXPECT_FLOAT_EQ(car.DriftAttackAngle, r.attack);
        else EXPECT_TRUE(car.DriftAttackAngle >= 20 && car.DriftAttackAngle <= 40) << car.DriftAttackAngle;
        EXPECT_FLOAT_EQ(car.m_SteerHelper, r.helper < 0 ? car.defaultSteerHelper : r.helper);
        EXPECT_FLOAT_EQ(car.driftSensitivity, r.sensitivity);
        // Automatic overwrites the 5 that inMode set.
        EXPECT_FLOAT_EQ(car.SpeedThreshold, 3);
        EXPECT_FLOAT_EQ(car.m_MaxHandbrakeTorque, 200);
        EXPECT_TRUE(car.autoMode);
    }
}

TEST_F(Steering, WithoutAssistTheHandBrakeOnlyTakesRearGripAway) {
    DriftController& car = inMode(Mode::Manual_NoAssits);
    drive(car, 0.24f, 0, 0, true);
    EXPECT_FLOAT_EQ(car.frictionVal, 0.3f);
    EXPECT_FLOAT_EQ(car.m_WheelColliders[2]->sidewaysFriction.extremumValue, 0.3f);
    EXPECT_EQ(car.m_WheelColliders[3]->sidewaysFriction, car.m_WheelColliders[2]->sidewaysFriction);
    drive(car, 0.5f, 0);
    // From 0.3, half a second at 1 per second gives 0.8.
    EXPECT_NEAR(car.frictionVal, 0.8f, 0.011f) << "back at 1 per second";
    EXPECT_FLOAT_EQ(car.SpeedThreshold, 100);
    EXPECT_EQ(car.speedoffset, 0.0f);
}

TEST_F(Steering, RearGripFollowsTheFrictionCurveOverSpeed) {
    DriftController& car = inMode(Mode::Assisted_Manual);
    // The line falls by 0.1 per unit of x, so x = 2 reads 0.7 and the rear wheels' extremumSlip
    // becomes 1 - 0.7 = 0.3.
    car.FrictionCurve = AnimationCurve::linear(0, 0.9f, 4, 0.5f);  // over speed / threshold 5 m/s
    // stepAt takes mph, hence the factor on 10 m/s.
    stepAt(car, 10 * DriftController::kMph, 0);  // 10 m/s: x = 2
    EXPECT_NEAR(car.m_WheelColliders[2]->sidewaysFriction.extremumSlip, 1 - 0.7f, 1e-4);
    EXPECT_EQ(car.m_WheelColliders[3]->sidewaysFriction, car.m_WheelColliders[2]->sidewaysFriction);
}

TEST_F(Steering, TheSteerHelperWaitsWhileAWheelIsInTheAir) {
    DriftController& car = inMode(Mode::Assisted_Manual);
    car.m_SteerHelper = 1;
    const float before = car.m_OldRotation;
    // The car turns about 9 degrees meanwhile, so a helper that still ran would have stored a
    // different rotation.
    spinInTheAir(car, 0.1f, 90);
    EXPECT_EQ(car.m_OldRotation, before);
}

TEST_F(Steering, CollisionsVibrateAtMostEveryTwoSeconds) {
    HeadlessDeviceServices device;
    Device::install(&device);
    Prefs::setInt(prefkeys::kVibration, 1);
    DriftController& car = spawn("Hatch.json", true, 0, R"(, {"name": "Settings", "components": [{"type": "SettingsManager"}]})");
    const float t0 = Time::time();
    // The hit at 1 s falls inside the wait and is dropped; the one at 2.5 s counts. If the dropped
    // hit restarted the wait, the last would come only 1.5 s later and the total would be 1.
    const float hits[] = {0, 1, 2.5f};
    for (float at : hits) {
        while (Time::time() < t0 + at) frames(1);
        car.OnCollisionEnter(Collision{});
    }
    EXPECT_EQ(device.vibrations().size(), 2u);
    // The device is a local of this test, so it must be uninstalled before it goes out of scope.
    Device::install(nullptr);
}

TEST_F(Steering, CamberLeansBothWheelsOfAnAxleAboutTheCarsLength) {
    for (float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        DriftController& car = spawn("Hatch.json", true, yaw);
        WheelTransform& wheels = *car.getComponent<WheelTransform>();
        wheels.setCamberValue(8, 0);
        stepAt(car, 0, 0);
        // The lean is stored along world axes, so the same 8 degrees show up in z at yaw 0 and as
        // -8 in x at yaw 90.
        EXPECT_NEAR(wheels.variablex, yaw == 0 ? 0 : -8, 1e-3);
        EXPECT_NEAR(wheels.variablez, yaw == 0 ? 8 : 0, 1e-3);
        EXPECT_FLOAT_EQ(wheels.variablex2, 0);
        // The wheel's axle tilts 8 degrees out of the ground plane, the two sides mirrored.
        const Vec3 right = car.transform().right();
        const Vec3 fl = wheels.FL->transform().right(), fr = wheels.FR->transform().right();
        // The height of a unit vector is the sine of its tilt, so asin gives the camber back
        // whatever the yaw.
        EXPECT_NEAR(std::asin(std::fabs(fl.y)) * kRad2Deg, 8, 0.5f);
        EXPECT_NEAR(fl.y, -fr.y, 1e-3) << "mirrored";
        // A pure lean of 8 degrees leaves cos 8 = 0.990, just above the limit.
        EXPECT_GT(std::fabs(Vec3::dot(fl, right)), 0.98f) << "the lean is about the car's length, not its width";
        EXPECT_NEAR(wheels.RL->transform().right().y, 0, 0.02f) << "no rear camber";
    }
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// Full throttle and full lock, no hand brake, from rest and from a town speed: the drift car's
// spinning rear tyres let its tail step out, the starter car stays on its line; both come straight
// once let go. The slide is read at the rear axle (its velocity against the nose), which a tight
// turn alone leaves at 0.
TEST_F(Steering, FullThrottleAndFullLockStepTheDriftCarsTailOutButNotTheStarters) {
    struct Case {
        const char* file;
        float startKmh;
        float minPeak, maxPeak;  // deg
    };
    const Case cases[] = {
        {"DriftBox.json", 0, 15, 90},
        {"DriftBox.json", 45, 15, 90},
        {"Hatch.json", 0, 0, 6},
        {"Hatch.json", 45, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " from " + std::to_string(static_cast<int>(c.startKmh)) + " km/h");
        DriftController& car = spawn(c.file);
        if (c.startKmh > 0) {
            setSpeed(car, c.startKmh / 3.6f);
            drive(car, 0.2f, 1, 0);
        }
        auto rearSlip = [&car] {
            const Vec3 axle = (car.m_WheelColliders[2]->transform().position() + car.m_WheelColliders[3]->transform().position()) * 0.5f;
            const Vec3 v = car.m_Rigidbody->pointVelocity(axle), f = car.transform().forward();
            if (std::hypot(v.x, v.z) < 1) return 0.0f;
            return std::fabs(mathf::deltaAngle(std::atan2(f.x, f.z) * kRad2Deg, std::atan2(v.x, v.z) * kRad2Deg));
        };
        float peak = 0;
        for (int i = 0; i < 150; ++i) {
            drive(car, Time::kPhysicsStep, 1, 1);
            peak = std::max(peak, rearSlip());
        }
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
        drive(car, 3, 0, 0);
        EXPECT_LT(rearSlip(), 3) << "straight again within 3 s of letting go";
    }
}

}  // namespace
}  // namespace cs::test
