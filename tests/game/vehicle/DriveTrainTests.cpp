// The car's start-up and its drive train, on a shipped template standing on flat ground.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "audio/CarSoundController.h"
#include "core/physics/WheelCollider.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Time.h"
#include "flow/PrefKeys.h"
#include "ai/AICar.h"
#include "game/vehicle/DriveScene.h"
#include "garage/CarSetup.h"
#include "settings/SettingsManager.h"

namespace cs::test {
namespace {

using Preset = DriftController::SelectPreset;

// Bench for single-step checks of the drive train. bench() fixes the torque, gears and top speed,
// a test sets speed and inputs for one physics step, and motor() and brake() then read what
// reached a wheel.
class DriveTrain : public DriveScene {
protected:
    // A bare drive train: no traction control or steer helper in the way, a known torque.
    DriftController& bench(DriftController::CarDriveType drive = DriftController::CarDriveType::RearWheelDrive,
                           bool player = true) {
        // The values go in through the callback that runs before the car starts, so start-up code
        // already works with them. With traction control at 0, the torque in use is not cut below
        // the 1000 maximum, which keeps the expected shares easy to read.
        return spawn("Hatch.json", player, 0, "", [drive](DriftController& car) {
            car.m_CarDriveType = drive;
            car.m_TractionControl = 0;
            car.m_SteerHelper = 0;
            car.m_DriftType = DriftController::DriftType::Assisted_Manual;
            car.m_MaxTorque = 1000;
            car.m_ReverseTorque = 400;
            car.m_Topspeed = 200;
            car.NoOfGears = 5;
        });
    }
    // Wheel index as the tests use it: 0 is a front wheel, 2 and 3 are the rear ones. The value is
    // what the last physics step left on the collider.
    static float motor(DriftController& car, int i) { return car.m_WheelColliders[static_cast<size_t>(i)]->motorTorque; }
    static float brake(DriftController& car, int i) { return car.m_WheelColliders[static_cast<size_t>(i)]->brakeTorque; }
};

// Start-up combines three sources: saved upgrades, the preset and the stored settings. In the
// Drift row, three acceleration levels raise 1500 to 1800, and traction control of 0.2 leaves 1800
// × 0.8 = 1440 as the torque in use. In the Racing row the threshold equals the upgraded top
// speed, 215 and not 200, so the preset has to see the upgrade.
TEST_F(DriveTrain, StartUpAppliesUpgradesPresetAndSettings) {
    struct Row {
        Preset preset;
        float top, accel, brakes;  // upgrade levels
        // Sensitivity 1, 3 and 5 give 0.8, 1.0 and 1.2. The rows with 0 and 6 lie outside the
        // range and must fall back to 1.0.
        int sensitivity, speedType;
        float wantThreshold, wantAttack, wantTopspeed, wantTorque, wantCurrent, wantBrake, wantSensitivity;
        DriftController::SpeedType wantUnit;
    };
    using U = DriftController::SpeedType;
    // Template: top speed 200, torque 1500, traction control 0.2, brake 1000, threshold 7, attack 33.
    const Row rows[] = {
        {Preset::Custom, 0, 0, 0, 3, 1, 7, 33, 200, 1500, 1200, 1000, 1.0f, U::MPH},
        {Preset::Drift, 0, 3, 0, 1, 2, 2, 60, 200, 1800, 1440, 1000, 0.8f, U::KPH},
        {Preset::Stock, 0, 0, 2, 5, 3, 11, 35, 200, 1500, 1200, 1100, 1.2f, U::KPH},  // 3: the template's unit stays
        {Preset::Racing, 2, 0, 0, 0, 1, 215, 33, 215, 1500, 1200, 1000, 1.0f, U::MPH},
        {Preset::Custom, 0, 0, 0, 6, 1, 7, 33, 200, 1500, 1200, 1000, 1.0f, U::MPH},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.preset));
        // Both preferences are written before the spawn because the car takes them up as it
        // starts.
        Prefs::setInt(prefkeys::kSensitivity, r.sensitivity);
        Prefs::setInt(prefkeys::kSpeedType, r.speedType);
        DriftController& car = spawn("Hatch.json", true, 0, "", [&](DriftController& c) {
            c.m_Preset = r.preset;
            c.m_DriftType = DriftController::DriftType::Assisted_Manual;
            c.m_Topspeed = 200;
            c.m_MaxTorque = 1500;
            c.m_TractionControl = 0.2f;
            c.m_BrakeTorque = 1000;
            c.SpeedThreshold = 7;
            c.DriftAttackAngle = 33;
            c.m_SpeedType = U::KPH;
            c.getCarSetup()->saveUpgrades(r.top, r.accel, r.brakes);
        }, 1);
        EXPECT_FLOAT_EQ(car.SpeedThreshold, r.wantThreshold);
        EXPECT_FLOAT_EQ(car.DriftAttackAngle, r.wantAttack);
        EXPECT_FLOAT_EQ(car.defaultDriftAttackAngle, r.wantAttack) << "saved after the preset";
        EXPECT_FLOAT_EQ(car.m_Topspeed, r.wantTopspeed);
        EXPECT_FLOAT_EQ(car.m_MaxTorque, r.wantTorque);
        // The trimming test below loses 5 per driven wheel at a traction control of 0.5; in
        // proportion, 0.2 gives 2 per wheel, so 4 covers one step with two driven wheels.
        EXPECT_NEAR(car.m_CurrentTorque, r.wantCurrent, 4.0f) << "one step of traction control at most";
        EXPECT_FLOAT_EQ(car.m_BrakeTorque, r.wantBrake);
        EXPECT_FLOAT_EQ(car.InputTurnSensitivity, r.wantSensitivity);
        EXPECT_EQ(car.m_SpeedType, r.wantUnit);
        // Ending launch control must not bring back the template's 33: the Drift row still wants
        // 60 afterwards.
        car.disableLaunchControl();
        EXPECT_FLOAT_EQ(car.DriftAttackAngle, r.wantAttack);
    }
}

TEST_F(DriveTrain, AnOpponentSteersAtSensitivityOneAndGetsADriver) {
    // A setting of 5 would give the player's car 1.2, so a result of 1.0 shows that the opponent
    // ignores the preference.
    Prefs::setInt(prefkeys::kSensitivity, 5);
    // Looked at right after the start, before its first drive step (which sets it once more).
    DriftController& car = spawn("Hatch.json", false, 0, "", {}, 1);
    EXPECT_FLOAT_EQ(car.InputTurnSensitivity, 1.0f);
    frames(5);
    EXPECT_FLOAT_EQ(car.InputTurnSensitivity, 1.0f);
    ASSERT_NE(car.aiCar.get(), nullptr);
    // The reference held by the car must be the component on its own object, not a driver
    // belonging to something else.
    EXPECT_EQ(car.aiCar.get(), car.object().getComponent<AICar>());
}

TEST_F(DriveTrain, ThePlayersCarFollowsTheSettingsWindowAndAnOpponentKeepsItsOwn) {
    Prefs::setInt(prefkeys::kSensitivity, 3);
    Prefs::setInt(prefkeys::kSpeedType, 1);
    DriftController& player = spawn("Hatch.json", true, 0, R"(, {"name": "Settings", "components": [{"type": "SettingsManager"}]})");
    // An opponent beside it, made the way the level makes one.
    SceneObject& copy = scene().instantiate(*scene().findIncludingInactive("Holder/Car"));
    copy.transform().setPosition({10, 0.05f, 0});
    DriftController& opponent = *copy.getComponent<DriftController>();
    // The role has to be set before the copy is activated and started, since start-up treats an
    // opponent differently from the player. The frame that follows lets the start run.
    opponent.setAICar();
    copy.setActive(true);
    frames(1);
    ASSERT_NE(SettingsManager::ins, nullptr);
    EXPECT_FLOAT_EQ(player.InputTurnSensitivity, 1.0f);
    // As the window's buttons do: the new value, then the announcement.
    for (const int setting : {5, 1}) {
        SCOPED_TRACE(setting);
        SettingsManager::ins->sensitivity = setting;
        // No frame passes between the announcement and the checks, so the player's car has to
        // react inside the call. The value must be stored first, or listeners would read the old
        // one.
        SettingsManager::onSensitivityChanged.invoke();
        EXPECT_FLOAT_EQ(player.InputTurnSensitivity, DriftController::sensitivityFor(setting));
        EXPECT_FLOAT_EQ(opponent.InputTurnSensitivity, 1.0f);
    }
    // The car starts in MPH, so KPH comes first: both passes then demand a real change of unit.
    for (const auto& [unit, want] : {std::pair{2, DriftController::SpeedType::KPH}, std::pair{1, DriftController::SpeedType::MPH}}) {
        SCOPED_TRACE(unit);
        SettingsManager::ins->speedType = unit;
        SettingsManager::onSpeedTypeChanged.invoke();
        EXPECT_EQ(player.m_SpeedType, want);
        EXPECT_EQ(opponent.m_SpeedType, DriftController::SpeedType::MPH) << "an opponent shows no speed";
    }
}

// The play counts are running totals, so the rows depend on their order. An up-shift is silent
// when it enters the gear that last played up-shift effects: 81 mph after 79 returns to gear 2 and
// turbo stays at 2, while 121 then enters gear 3 and raises it to 3.
TEST_F(DriveTrain, GearsFollowSpeedWithShiftEffectsAndASilentReUpShift) {
    DriftController& car = bench();
    const CarSoundController& sound = *car.carSoundController;
    struct Row {
        float mph;
        int gear, turbo, downShift;
    };
    // Bands of 40 mph (top speed 200, five gears); at most one shift per step.
    const Row rows[] = {
        {39, 0, 0, 0}, {41, 1, 1, 0},  {81, 2, 2, 0},  {79, 1, 2, 1},  // 2 → 1 plays the down-shift
        {81, 2, 2, 1},                                                 // back into 2: silent
        {121, 3, 3, 1}, {10, 2, 4, 1},                                 // 3 → 2 in one step only, with turbo
        {10, 1, 4, 2}, {10, 0, 4, 3}, {199, 1, 5, 3},  // into 1 with effects: 3 was the last
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mph);
        stepAt(car, r.mph, 0);
        EXPECT_EQ(car.m_GearNum, r.gear);
        EXPECT_EQ(sound.plays.turbo, r.turbo);
        EXPECT_EQ(sound.plays.downShift, r.downShift);
    }
    // The rows end in gear 1, so three steps reach gear 4, the last of five counted from 0. The
    // other three would expose a shift beyond it.
    for (int i = 0; i < 6; ++i) stepAt(car, 199, 0);
    EXPECT_EQ(car.m_GearNum, 4) << "the top gear is never left upwards";
    EXPECT_GT(car.Revs(), 0.8f);
    EXPECT_LE(car.Revs(), 1.0f);
}

TEST_F(DriveTrain, AnUpShiftCutsTheMotorForAMomentAndGivesItBack) {
    DriftController& car = bench();
    stepAt(car, 41, 0);
    ASSERT_EQ(car.m_GearNum, 1);
    // Read right after the shifting step, when the cut has not yet taken effect. It is zero 0.2 s
    // later and must be back 0.5 s after the shift, exactly as saved in prevTorque.
    const float torque = car.m_CurrentTorque;
    drive(car, 0.2f, 0);
    EXPECT_EQ(car.m_CurrentTorque, 0.0f);
    EXPECT_EQ(car.prevTorque, torque);
    drive(car, 0.3f, 0);
    EXPECT_EQ(car.m_CurrentTorque, torque);
}

// Expected shares are per wheel. At 15 mph with 0.8 steering, each rear wheel of the player's car
// gets 0.8 × 1000 = 800 and the front gets none; the hand brake lowers that to 600, and mild
// steering of 0.3 to 200. At 40 mph even this rear-drive car sends 0.2 to the front.
TEST_F(DriveTrain, RearDriveTorqueIsShapedForDriftStarts) {
    struct Row {
        bool player;
        float mph, steer;
        bool handbrake;
        float rear, front;  // × m_CurrentTorque
    };
    const Row rows[] = {
        {true, 15, 0.8f, false, 0.8f, 0},   {true, 15, 0.8f, true, 0.6f, 0},   {true, 15, 0.3f, false, 0.2f, 0},
        {false, 15, 0.3f, false, 0.2f, 0},  {false, 15, 0.8f, false, 0.2f, 0}, {true, 40, 0, false, 0.8f, 0.2f},
        {true, 60, 0.05f, false, 0.4f, 0.1f}, {true, 25, 0.8f, false, 0.4f, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.player ? "player " : "opponent ") << r.mph << " mph, steer " << r.steer);
        DriftController& car = bench(DriftController::CarDriveType::RearWheelDrive, r.player);
        // With its driver switched off, the opponent keeps the inputs written below instead of
        // having them replaced by the driver's own decisions.
        if (!r.player) car.aiCar->setEnabled(false);
        car.m_CurrentTorque = 1000;
        // An opponent's steering comes from its driver; the player's from the controls.
        if (!r.player) {
            car.aiCar->right = r.steer;
            car.aiCar->acc = 1;
            car.aiCar->hb = r.handbrake;
            car.InputTurn = r.steer;
        }
        stepAt(car, r.mph, 1, r.steer, r.handbrake);
        EXPECT_NEAR(motor(car, 2), r.rear * 1000, 1e-3);
        EXPECT_NEAR(motor(car, 3), r.rear * 1000, 1e-3);
        EXPECT_NEAR(motor(car, 0), r.front * 1000, 1e-3);
    }
}

TEST_F(DriveTrain, FourWheelDriveSharesTorqueEvenly) {
    DriftController& car = bench(DriftController::CarDriveType::FourWheelDrive);
    car.m_CurrentTorque = 1000;
    // The same inputs give a rear-drive player's car 0.8 per rear wheel. Here the drift shaping
    // must not apply: 1000 / 4 = 250 on each wheel.
    stepAt(car, 15, 1, 0.8f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(motor(car, i), 250);
}

TEST_F(DriveTrain, ReverseWaitsAfterTheCarComesToRest) {
    for (auto drive : {DriftController::CarDriveType::RearWheelDrive, DriftController::CarDriveType::FourWheelDrive}) {
        SCOPED_TRACE(static_cast<int>(drive));
        DriftController& car = bench(drive);
        stepAt(car, 5, 0);  // rolling: the gate opens again at the next stop
        stepAt(car, 0, -1);
        const float stopped = Time::time();
        // Full reverse input is held throughout, yet the motor must stay at zero. The gate may
        // open only after 0.55 s at rest, and has to be open by about 0.67 s, when the next call
        // ends.
        while (Time::time() < stopped + 0.55f) {
            stepAt(car, 0, -1);
            EXPECT_EQ(motor(car, 2), 0.0f);
        }
        // The local variable drive hides the fixture's method of that name, hence this->.
        this->drive(car, 0.1f, -1);
        // Reverse torque is not divided among the wheels: a driven wheel gets the full 400, even
        // with four-wheel drive, where forward torque is split in four.
        EXPECT_FLOAT_EQ(motor(car, 2), -400);
        EXPECT_FLOAT_EQ(motor(car, 0), drive == DriftController::CarDriveType::FourWheelDrive ? -400.0f : 0.0f);
        EXPECT_EQ(brake(car, 0), 0.0f);
    }
}

TEST_F(DriveTrain, BrakesActOnTheFrontAndTheHandBrakeOnTheRear) {
    DriftController& car = bench();
    car.m_BrakeTorque = 2000;
    car.m_MaxHandbrakeTorque = 5000;
    // Negative throttle means the foot brake while the car rolls forward; the same input held at
    // rest leads to reverse.
    stepAt(car, 60, -1);
    EXPECT_FLOAT_EQ(brake(car, 0), 2000);
    EXPECT_FLOAT_EQ(brake(car, 2), 0) << "the hand brake's value replaces the foot brake at the rear";
    stepAt(car, 60, 0, 0, true);
    EXPECT_FLOAT_EQ(brake(car, 0), 0);
    EXPECT_FLOAT_EQ(brake(car, 3), 5000);
    stepAt(car, 60, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(brake(car, i), 0.0f);
}

TEST_F(DriveTrain, TheDisplayUnitChangesTheLabelOnlyNotTheCar) {
    // The shipped starter car at full throttle for 30 s, once per unit: the cap (its top speed is
    // in mph), the speed it reaches and every gear change on the way must be the same in both.
    struct Run {
        float capMs = 0;
        float topKmh = 0;
        std::vector<std::pair<int, int>> shifts;  // (step, new gear)
    };
    auto run = [&](int unit) {
        Prefs::setInt(prefkeys::kSpeedType, unit);
        keepStored();
        Run r;
        {
            DriftController& car = bench();
            car.m_Topspeed = 100;
            // 150 mph lies above the cap of 100, so the speed left after one step is the cap
            // itself, about 44.7 m/s.
            stepAt(car, 150, 0);
            r.capMs = car.m_Rigidbody->velocity().magnitude();
        }
        DriftController& car = spawn("Hatch.json");
        int gear = car.getCurrentGear();
        for (int step = 0; step < 30 * 50; ++step) {
            // One physics step per call ties each gear change to an exact step number, which is
            // what the two runs are compared by.
            drive(car, Time::kPhysicsStep, 1);
            r.topKmh = std::max(r.topKmh, kmh(car));
            // The assignment inside the argument records the new gear and also makes it the one to
            // compare with next, so a shift is listed once.
            if (car.getCurrentGear() != gear) r.shifts.emplace_back(step, gear = car.getCurrentGear());
        }
        return r;
    };
    const Run mph = run(1), kph = run(2);
    EXPECT_NEAR(mph.capMs, 100 / DriftController::kMph, 0.3f) << "the cap runs before the world step; the tyres then move it a little";
    EXPECT_NEAR(kph.capMs, mph.capMs, 1e-3f);
    EXPECT_GT(mph.topKmh, 115 * DriftController::kKph / DriftController::kMph - 3) << "the Hatch reaches its 115 mph";
    EXPECT_NEAR(kph.topKmh, mph.topKmh, 0.01f);
    EXPECT_EQ(kph.shifts, mph.shifts);
    EXPECT_GE(mph.shifts.size(), 4u) << "up through the gears";
}

TEST_F(DriveTrain, TractionControlTrimsTorqueWhileTheDrivenWheelsSpin) {
    DriftController& car = bench();
    // Set after the start, so it does not lower the starting torque. Two driven wheels then lose 5
    // each: 800 becomes 790.
    car.m_TractionControl = 0.5f;
    car.m_CurrentTorque = 800;
    car.m_SlipLimit = -1;  // every slip counts as spin
    stepAt(car, 60, 0);
    EXPECT_FLOAT_EQ(car.m_CurrentTorque, 790) << "5 per driven wheel per step";
    // A limit that slip does not reach makes the step give torque back by the same 10, from 790 to
    // 800. From 998 the same gain would make 1008, so it is clamped to 1000.
    car.m_SlipLimit = 100;
    stepAt(car, 60, 0);
    EXPECT_FLOAT_EQ(car.m_CurrentTorque, 800);
    car.m_CurrentTorque = 998;
    stepAt(car, 60, 0);
    EXPECT_FLOAT_EQ(car.m_CurrentTorque, 1000) << "never above the maximum";
}

TEST_F(DriveTrain, AFinishedCarBrakesItselfWhateverTheDriverDoes) {
    DriftController& car = bench();
    // This is the moment the automatic braking ends, not its length. Until then full throttle is
    // replaced by a vertical input of -0.5, which shows up as brake 0.5 and acceleration 0.
    car.levelCompletedBrakeTime = Time::time() + 5;
    stepAt(car, 60, 1);
    EXPECT_FLOAT_EQ(car.verticalInput, -0.5f);
    EXPECT_TRUE(car.isBreaking);
    EXPECT_FLOAT_EQ(car.BrakeInput(), 0.5f);
    EXPECT_FLOAT_EQ(car.AccelInput(), 0.0f);
}

// A negative input held at rest normally engages reverse after a short wait, and five seconds
// leave ample time for that. The finish braking has to stop the car from 20 m/s without it.
TEST_F(DriveTrain, AFinishedCarComesToRestWithoutReversing) {
    for (const char* file : {"Hatch.json", "Muscle.json"}) {
        SCOPED_TRACE(file);
        DriftController& car = spawn(file);
        setSpeed(car, 20);
        car.levelCompletedBrakeTime = Time::time() + 5;
        float slowest = 1e9f;
        while (Time::time() < car.levelCompletedBrakeTime) {
            drive(car, 0.02f, 1);  // the driver's foot is still down: the finish overrides it
            // The dot product keeps the sign, so backing away reads as negative; the plain
            // magnitude would hide it.
            const float along = Vec3::dot(car.m_Rigidbody->velocity(), car.transform().forward());
            slowest = std::min(slowest, along);
        }
        EXPECT_GT(slowest, -0.2f) << "m/s along the nose: the car must not back away from the line";
        EXPECT_LT(car.m_Rigidbody->velocity().magnitude(), 0.2f) << "at rest when the braking ends";
    }
}

TEST_F(DriveTrain, ACarOnTheFlatAcceleratesBrakesAndStaysFinite) {
    for (const char* file : {"Hatch.json", "Wedge.json"}) {
        SCOPED_TRACE(file);
        DriftController& car = spawn(file);
        drive(car, 12, 1);
        EXPECT_GT(kmh(car), 100) << "every car passes 100 km/h within 12 s";
        EXPECT_LT(std::fabs(car.transform().position().x), 2.0f) << "and runs straight";
        float slowest = kmh(car);
        // At most 100 × 0.1 s = 10 s of braking. The loop ends once the car is down to 5 km/h,
        // because holding the pedal on at rest would start it reversing.
        for (int i = 0; i < 100 && slowest > 5; ++i) {
            drive(car, 0.1f, -1);
            slowest = std::min(slowest, kmh(car));
        }
        EXPECT_LT(slowest, 5) << "the brake stops it from top speed within 10 s";
        const Vec3 p = car.transform().position();
        // std::min keeps the earlier value when the new one is NaN, so the slowest speed alone
        // could miss a simulation that broke down; the position is checked directly.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

}  // namespace
}  // namespace cs::test
