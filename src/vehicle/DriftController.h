#pragma once
// The car, player's or opponent's: one DriftController on the car's root object, next to its rigid
// body, four wheel colliders, CarInputController and CarSoundController, with its customisation
// record (CarSetup) somewhere below. The level set-up instantiates a car template and gives it its
// role at once (setPlayerCar or setAICar); a car does nothing in a physics step before it has one.
//
// One class, split by responsibility over several sources:
//   DriftController.cpp          creation, start-up, roles, upgrades, settings hooks, collisions
//   DriftControllerInput.cpp     the input processing that opens every physics step
//   DriftControllerDrive.cpp     the physics-step pipeline: drive, brakes, cap, gears, revs, traction
//   DriftControllerSteering.cpp  heading tracking, the drift reference, drift modes, steer angles
//   DriftControllerProgress.cpp  course progress along the route, wrong-way sign, speed label
//   DriftControllerLaps.cpp      the track triggers: laps, best laps, the finish and its payouts
//
// Speeds other components read (CurrentSpeed) are mph: |velocity| × 2.2369363, whatever unit the
// player chose; the unit setting only changes the speed cap and the speed label.

#include <vector>

#include "core/foundation/Curve.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"

namespace cs {

class AICar;
class AINode;
class Accelerate;
class CarInputController;
class CarSetup;
class CarSoundController;
class Collider;
class ControlChange;
class Decelerate;
class HandBrake;
class HelicopterCamera;
class LeftButton;
class RightButton;
class RigidBody;
class Scene;
class SceneObject;
class SteeringWheel;
class Text;
class Transform;
class WheelCollider;

/// The steering touch controls a car reads; they live on the gameplay canvas, not in the car.
struct AdditionalControls {
    Ref<LeftButton> mobilLeftButton;
    Ref<RightButton> mobilRightButton;
    Ref<SteeringWheel> mobilSteeringWheel;
    static void describe(Fields<AdditionalControls>& f);
};

class DriftController : public Component {
public:
    static void describe(Fields<DriftController>& f);
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;
    void OnDestroy() override;

    /// The player's car has counted a lap; raised inside the transaction that stores its best time,
    /// so whatever a handler writes to the preference store is committed with it.
    static inline Event onPlayerLap;

    enum class CarDriveType { RearWheelDrive = 0, FourWheelDrive = 1 };
    enum class SpeedType { MPH = 0, KPH = 1 };
    enum class SelectPreset { Custom = 0, Drift = 1, Stock = 2, Racing = 3 };
    enum class DriftType { Automatic = 0, Assisted_Manual = 1, Manual_NoAssits = 2 };

    /// m/s → mph and m/s → km/h.
    static constexpr float kMph = 2.2369363f;
    static constexpr float kKph = 3.6f;

    /// Tag and name suffix of the player's car, and of an opponent.
    static constexpr const char* kPlayerTag = "Player";
    static constexpr const char* kAICarTag = "AICar";
    /// The car tagged as the player's in `scene`, or nullptr.
    [[nodiscard]] static DriftController* findPlayer(Scene& scene);
    /// How long one collision shakes the device, ms.
    static constexpr int kCollisionVibrationMs = 80;
    /// Above this angle between the car's nose and its velocity (degrees) the car counts as going
    /// backwards, so the brake pedal reverses rather than brakes.
    static constexpr float kForwardMotionLimit = 90.0f;

    // Role, given once by the level set-up right after the car is instantiated.
    /// The player's car: "_Player" is appended to the car's name and it is tagged "Player".
    void setPlayerCar();
    /// An opponent: adds an AICar when the template has none; "_AICar" is appended to the car's
    /// name, " AICar" to its record's object, and it is tagged "AICar".
    void setAICar();

    // Queries.
    [[nodiscard]] float getCurrentSpeed() const;  // mph
    [[nodiscard]] float CurrentSpeed() const { return getCurrentSpeed(); }
    [[nodiscard]] float MaxSpeed() const { return m_Topspeed; }
    [[nodiscard]] float Revs() const { return revs_; }
    [[nodiscard]] float AccelInput() const { return accelInput_; }
    [[nodiscard]] float BrakeInput() const { return brakeInput_; }
    [[nodiscard]] float getGasInput() const { return verticalInput; }
    [[nodiscard]] float getInputTurnSensitivity() const { return InputTurnSensitivity; }
    [[nodiscard]] bool isAICar() const { return bAICar; }
    [[nodiscard]] bool isInitialized() const { return initialized; }
    [[nodiscard]] float getInputTurn() const { return InputTurn; }
    [[nodiscard]] float getSteerControl() const { return steerControl; }
    [[nodiscard]] int getCurrentGear() const { return m_GearNum; }
    [[nodiscard]] Transform* getFrontWheelTransform() const;
    [[nodiscard]] Transform* getRearWheelTransform() const;
    [[nodiscard]] CarSetup* getCarSetup() const { return carSetup.get(); }

    // Commands.
    /// One step of the drive pipeline: wheel poses, steering and drift assistance, drive and
    /// brakes, speed cap, hand brake, revs, gears, down-force, traction control.
    void Move(float steering, float accel, float footbrake, float handbrake);
    /// Top speed, torque and brake torque from the saved template values and the upgrade levels.
    void initUpgrades();
    void setDriftAttackAngle(float angle) { DriftAttackAngle = angle; }
    void enableLaunchControl();
    void disableLaunchControl();
    /// Starts an exhaust back-fire flash (the car audio calls it on shifts).
    void backFire();
    /// The race has started: the running lap's clock starts from zero.
    void OnGameStarted() { lapTime = 0; }
    void OnSpeedTypeChanged();
    void OnSensitivityChanged();
    /// The progress check along the route, run at the end of every physics step.
    void closestNode();
    /// The player's car crossed the finish line: counts the lap when enough of the route was
    /// driven, and ends the race after the last one.
    void OnTrackFinish();
    /// The player's car reached the exit of a free ride: the ride is over.
    void OnTrackExit();

    /// Trigger names: the finish line of a race and the exit of a free ride.
    static constexpr const char* kTrackFinish = "TrackFinish";
    static constexpr const char* kTrackExit = "TrackExit";
    /// Money and the messages of the finish.
    static constexpr int kBestLapMoney = 500, kFirstPlaceMoney = 1000, kSecondPlaceMoney = 500;
    static constexpr float kFinishMessageSeconds = 5;  // s the lap and placement messages show
    static constexpr float kFinishBrakeSeconds = 5;    // s the car brakes itself after the finish
    static constexpr float kPowerOverShare = 0.5f;     // of a full drift, what the throttle alone builds

    /// "Sensitivity" setting 1..5 → steering multiplier 0.8..1.2; anything else 1.
    [[nodiscard]] static float sensitivityFor(int setting);

    // Configuration authored on the car template.
    SelectPreset m_Preset = SelectPreset::Custom;  // applied on start; overrides SpeedThreshold and DriftAttackAngle
    CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
    DriftType m_DriftType = DriftType::Assisted_Manual;
    SpeedType m_SpeedType = SpeedType::MPH;  // the dashboard's unit, from the player's setting on start
    float m_MaxTorque = 0;           // N·m of motor torque; raised by the acceleration upgrade
    float m_ReverseTorque = 0;       // N·m
    float m_MaximumSteerAngle = 0;   // degrees of front steer at full input
    float InputTurnSensitivity = 1;  // multiplier on the player's steering; replaced on start
    float driftSensitivity = 0;      // degrees per second per unit of input turning the drift reference
    float SpeedThreshold = 0;        // m/s above which drifting starts, 1..20
    float TractionThreshold = 0;     // drift amount at which the wheels are fully in drift steering, 1..20
    AnimationCurve FrictionCurve;    // over speed / SpeedThreshold; 1 − value is the rear extremum slip
    float m_SteerHelper = 0;         // 0..1 share of each step's yaw change given to the velocity
    float m_TractionControl = 0;     // 0..1
    float m_MaxHandbrakeTorque = 0;  // N·m on the rear wheels
    float m_Downforce = 100;         // N per m/s, along the car's down axis
    float m_Topspeed = 200;          // mph in either display unit; raised by the top-speed upgrade
    int NoOfGears = 5;
    float m_RevRangeBoundary = 1;    // not stored with the template
    float m_SlipLimit = 0;           // forward slip above which traction control cuts torque
    float m_BrakeTorque = 0;         // N·m per wheel; raised by the brakes upgrade
    float DriftAttackAngle = 0;      // degrees of rear steer at full input
    float CounterSteerOffset = 0;    // 0..1 weight of grip kept while a drift begins
    Vec3 ComOffset{};                // centre of mass, car's local space, m
    /// The simulated wheels: front at 0 and 1, rear at 2 and 3.
    std::vector<Ref<WheelCollider>> m_WheelColliders = std::vector<Ref<WheelCollider>>(4);
    /// The visible wheels, the same physical wheel at the same index.
    std::vector<Ref<SceneObject>> m_WheelMeshes = std::vector<Ref<SceneObject>>(4);
    AdditionalControls additionalControls;

    // Drive train.
    int m_GearNum = 0;           // current gear; authored as the starting gear
    int last_gear = 0;           // the gear last shifted up into with effects
    float m_GearFactor = 0;      // where the speed sits in the current gear's band, 0..1, smoothed
    float m_CurrentTorque = 0;   // N·m available after traction control
    float prevTorque = 0;        // saved while the motor is disengaged during an up-shift
    float m_SteerAngle = 0;      // degrees of front steer from the input alone
    float m_RearSteerAngle = 0;  // degrees of rear steer before drift weighting
    float m_OldRotation = 0;     // yaw of the previous step, degrees
    bool reverseEnabled = false; // set while the car is below 0.5 mph
    float reverseTime = 0;       // game time from which reverse torque is allowed
    bool backfire = false;       // an exhaust flash is on

    // Driver inputs of the step.
    float InputTurn = 0;         // smoothed steering, −1 left .. +1 right; not clamped
    float horizontalInput = 0;   // steering handed to the step (= InputTurn)
    float verticalInput = 0;     // accelerator (+) plus brake/reverse (−)
    bool isBreaking = false;     // the hand brake is held
    float handBrake = 0;         // 0 or 1
    float CustomAxis = 0;        // smoothed "Horizontal" axis

    // Drift state.
    float steerControl = 0;      // drift reference, degrees; authored as the starting value
    float turnAngleY = 0;        // heading without wrap-around, degrees
    float prev = 0;              // yaw seen in the previous step, 0..360
    float diff = 0;              // heading change of the step, −180..180
    float speedoffset = 0;       // drift amount: 0 grip, TractionThreshold or more full drift
    float frictionVal = 1;       // rear sideways grip in Manual_NoAssits, 0.3..1
    bool autoMode = false;       // the Automatic mode has run ("auto" is a C++ keyword)

    // Role and links.
    bool bAICar = false;
    Ref<AICar> aiCar;
    bool initialized = false;
    Ref<CarInputController> carInputController;
    Ref<CarSoundController> carSoundController;
    Ref<CarSetup> carSetup;      // the first record on the car or below it
    Ref<RigidBody> m_Rigidbody;  // the car's own rigid body
    Ref<Accelerate> mobilAccInp;
    Ref<Decelerate> mobilDccInp;
    Ref<HandBrake> mobilHandBrake;
    Ref<ControlChange> mobilControlChange;

    // Template values saved on start.
    float defaultTopSpeed = 0, defaultMaxTorque = 0, defaultBrakeTorque = 0, defaultSteerHelper = 0,
          defaultDriftAttackAngle = 0;

    // Course, lap and display state.
    Ref<AINode> currentNode, firstNode;
    int checkPointsCompleted = 0, totalCheckPoints = 0;
    int lapsCompleted = 0, totalLaps = 0;
    float lapTime = 0;                 // s of the running lap
    float bestLap = 0;                 // s; 0 when none is stored
    bool trackCompleted = false;
    float levelCompletedBrakeTime = 0; // game time until which the car brakes itself after finishing
    float nextNodeTime = 0, prevDist = 0;
    Ref<SceneObject> wrongDirSign;
    float wrongDirTimer = 0;
    bool bWrongDir = false;
    int wrongDirCount = 0;
    Ref<SceneObject> dashBoard, speedPanel;
    Ref<Text> speedText, speedTypeText, lapsText;
    float speedUpdateTime = 0;
    float nextVibrateTime = 0;

private:
    void findLinks();
    void findHud();
    [[nodiscard]] bool driverMayAccelerate() const;
    void processInput(float& handbrakeAmount);
    void processPlayerInput(float& handbrakeAmount);
    void processAIInput(float& handbrakeAmount);
    void updateWheelPoses();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void updateSpeedLabel(float speedMs);
    void CalculateGearFactor();
    void CalculateRevs();
    void GearChanging();
    void AddDownForce();
    void TractionControl();
    void AdjustTorque(float forwardSlip);
    void updateCustomAxis();
    void trackHeading();
    void updateSteerControl();
    void runDriftMode(float v, float handbrake);
    void automaticDrift(float v, float handbrake);
    void calculateSteerControl(float v);
    void calculateDriftAttackAngleAndSpeed(float handbrake);
    void assistedManualDrift(float v);
    void manualNoAssistDrift();
    void applySteerAngles();
    void applyRearFriction(float v);
    void SteerHelper();
    void countWrongWay();
    void hideWrongDirSign();
    [[nodiscard]] float speedMs() const;
    [[nodiscard]] float yaw() const;
    [[nodiscard]] float forwardMotionAngle() const;
    void scaleVelocity(float factor);
    Sequence BackFire();
    Sequence MotorDisengage();

    float revs_ = 0, accelInput_ = 0, brakeInput_ = 0;
    Ref<HelicopterCamera> camera_;  // the main camera's chase rig, found on the first player step
    bool subscribed_ = false;
};

}  // namespace cs
