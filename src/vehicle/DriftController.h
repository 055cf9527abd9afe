#pragma once
// The car, player's or opponent's: one DriftController on the car's root object, next to its rigid
// body and four wheel colliders, with its customisation record (CarSetup) somewhere below. The
// level set-up instantiates a car template and gives it its role at once (setPlayerCar or
// setAICar); a car does nothing in a physics step before it has one.
//
// Held here so far: the enumerations, the tuning authored on each car template, the role and the
// links found on creation. The drive train, the drift assistance and the course progress run on
// this same component.

#include <vector>

#include "core/foundation/Curve.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarSetup;
class RigidBody;
class SceneObject;
class WheelCollider;

class DriftController : public Component {
public:
    static void describe(Fields<DriftController>& f);
    void OnCreate() override;

    enum class CarDriveType { RearWheelDrive = 0, FourWheelDrive = 1 };
    enum class SpeedType { MPH = 0, KPH = 1 };
    enum class SelectPreset { Custom = 0, Drift = 1, Stock = 2, Racing = 3 };
    enum class DriftType { Automatic = 0, Assisted_Manual = 1, Manual_NoAssits = 2 };

    /// Tag and name suffix of the player's car, and of an opponent.
    static constexpr const char* kPlayerTag = "Player";
    static constexpr const char* kAICarTag = "AICar";

    // Role, given once by the level set-up right after the car is instantiated.
    /// The player's car: "_Player" is appended to the car's name and it is tagged "Player".
    void setPlayerCar();
    /// An opponent: "_AICar" is appended to the car's name, " AICar" to its record's object, and
    /// it is tagged "AICar".
    void setAICar();
    [[nodiscard]] bool isAICar() const { return bAICar; }
    [[nodiscard]] bool isInitialized() const { return initialized; }
    [[nodiscard]] CarSetup* getCarSetup() const { return carSetup.get(); }
    /// The race has started: the running lap's clock starts from zero.
    void OnGameStarted() { lapTime = 0; }

    // Configuration authored on the car template.
    SelectPreset m_Preset = SelectPreset::Custom;  // applied on start; overrides SpeedThreshold and DriftAttackAngle
    CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
    DriftType m_DriftType = DriftType::Assisted_Manual;
    SpeedType m_SpeedType = SpeedType::MPH;  // replaced from the player's setting on start
    float m_MaxTorque = 0;           // N·m of motor torque; raised by the acceleration upgrade
    float m_ReverseTorque = 0;       // N·m
    float m_MaximumSteerAngle = 0;   // degrees of front steer at full input
    float InputTurnSensitivity = 1;  // multiplier on the player's steering; replaced on start
    float driftSensitivity = 0;      // degrees per second per unit of input turning the drift reference
    float SpeedThreshold = 0;        // m/s above which drifting starts, 1..20
    float TractionThreshold = 0;     // drift amount at which the wheels are fully in drift steering, 1..20
    AnimationCurve FrictionCurve;    // over speed / SpeedThreshold; 1 − value is the rear extremum slip
    float m_SteerHelper = 0;         // 0..1
    float m_TractionControl = 0;     // 0..1
    float m_MaxHandbrakeTorque = 0;  // N·m on the rear wheels
    float m_Downforce = 100;         // down-force coefficient
    float m_Topspeed = 200;          // in the unit of m_SpeedType; raised by the top-speed upgrade
    int NoOfGears = 5;
    float m_RevRangeBoundary = 1;    // not stored with the template
    float m_SlipLimit = 0;           // forward slip above which traction control cuts torque
    float m_BrakeTorque = 0;         // N·m per wheel; raised by the brakes upgrade
    float DriftAttackAngle = 0;      // degrees of rear steer at full input
    float CounterSteerOffset = 0;    // 0..1
    Vec3 ComOffset{};                // centre of mass, car's local space, m
    int m_GearNum = 0;               // starting gear
    float steerControl = 0;          // starting drift reference, degrees
    /// The simulated wheels: front at 0 and 1, rear at 2 and 3.
    std::vector<Ref<WheelCollider>> m_WheelColliders = std::vector<Ref<WheelCollider>>(4);
    /// The visible wheels, the same physical wheel at the same index.
    std::vector<Ref<SceneObject>> m_WheelMeshes = std::vector<Ref<SceneObject>>(4);

    // Role and links.
    bool bAICar = false;
    bool initialized = false;
    Ref<CarSetup> carSetup;      // the first record on the car or below it
    Ref<RigidBody> m_Rigidbody;  // the car's own rigid body

    // Lap state shared with the level set-up and the lap logic.
    float lapTime = 0;  // seconds of the running lap

private:
    void findLinks();
};

}  // namespace cs
