/*
 * Prepares a car for driving: it finds the car's parts and the scene's controls, applies upgrades,
 * preset and stored settings, and resets the lap and checkpoint state. A car is first given its
 * role by setPlayerCar or setAICar, because OnStart reads bAICar to choose the route, the
 * sensitivity and whether to follow settings changes. OnCreate brings the wheel lists to four
 * slots, which OnStart relies on. Authored limits are copied to the default fields before upgrades
 * are added, so upgrades can be worked out again from the same base.
 */
#include "vehicle/DriftController.h"

#include "ai/AICar.h"
#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "audio/CarSoundController.h"
#include "core/foundation/Log.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/platform/DeviceServices.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "settings/AccessOptions.h"
#include "flow/PrefKeys.h"
#include "garage/CarSetup.h"
#include "level/Game.h"
#include "settings/SettingsManager.h"
#include "vehicle/Accelerate.h"
#include "vehicle/CarInputController.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/HandBrake.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"
#include "vehicle/SteeringWheel.h"

namespace cs {

// Only authored values are listed here; the default copies, lap counters and HUD links are left
// out because OnStart fills them.
void DriftController::describe(Fields<DriftController>& f) {
    f.add("m_Preset", &DriftController::m_Preset);
    f.add("m_CarDriveType", &DriftController::m_CarDriveType);
    f.add("m_DriftType", &DriftController::m_DriftType);
    f.add("m_SpeedType", &DriftController::m_SpeedType);
    f.add("m_MaxTorque", &DriftController::m_MaxTorque);
    f.add("m_ReverseTorque", &DriftController::m_ReverseTorque);
    f.add("m_MaximumSteerAngle", &DriftController::m_MaximumSteerAngle);
    f.add("InputTurnSensitivity", &DriftController::InputTurnSensitivity);
    f.add("driftSensitivity", &DriftController::driftSensitivity);
    f.add("SpeedThreshold", &DriftController::SpeedThreshold);
    f.add("TractionThreshold", &DriftController::TractionThreshold);
    f.add("FrictionCurve", &DriftController::FrictionCurve);
    f.add("m_SteerHelper", &DriftController::m_SteerHelper);
    f.add("m_TractionControl", &DriftController::m_TractionControl);
    f.add("m_MaxHandbrakeTorque", &DriftController::m_MaxHandbrakeTorque);
    f.add("m_Downforce", &DriftController::m_Downforce);
    f.add("m_Topspeed", &DriftController::m_Topspeed);
    f.add("NoOfGears", &DriftController::NoOfGears);
    f.add("m_SlipLimit", &DriftController::m_SlipLimit);
    f.add("m_BrakeTorque", &DriftController::m_BrakeTorque);
    f.add("DriftAttackAngle", &DriftController::DriftAttackAngle);
    f.add("CounterSteerOffset", &DriftController::CounterSteerOffset);
    f.add("ComOffset", &DriftController::ComOffset);
    f.add("m_GearNum", &DriftController::m_GearNum);
    f.add("steerControl", &DriftController::steerControl);
    f.add("m_WheelColliders", &DriftController::m_WheelColliders);
    f.add("m_WheelMeshes", &DriftController::m_WheelMeshes);
    f.add("additionalControls", &DriftController::additionalControls);
}

// Depends on the tag that setPlayerCar assigns. Tagged objects without a DriftController are
// passed over, and the result is null when no tagged car has one.
DriftController* DriftController::findPlayer(Scene& scene) {
    for (SceneObject* o : scene.findObjectsWithTag(kPlayerTag))
        if (DriftController* c = o->getComponent<DriftController>()) return c;
    return nullptr;
}

void AdditionalControls::describe(Fields<AdditionalControls>& f) {
    f.add("mobilLeftButton", &AdditionalControls::mobilLeftButton);
    f.add("mobilRightButton", &AdditionalControls::mobilRightButton);
    f.add("mobilSteeringWheel", &AdditionalControls::mobilSteeringWheel);
}

void DriftController::OnCreate() {
    // The steering controls live on the canvas, not in the car: a template leaves them empty.
    if (!additionalControls.mobilLeftButton) additionalControls.mobilLeftButton = scene().findObjectOfType<LeftButton>(true);
    if (!additionalControls.mobilRightButton) additionalControls.mobilRightButton = scene().findObjectOfType<RightButton>(true);
    if (!additionalControls.mobilSteeringWheel)
        additionalControls.mobilSteeringWheel = scene().findObjectOfType<SteeringWheel>(true);
    // Must come before the carSetup check below, which would otherwise report a car whose setup
    // simply had not been looked up yet.
    findLinks();
    const std::string where = object().path() + " [DriftController].";
    if (m_WheelColliders.size() != 4)
        Log::error("vehicle", where + "m_WheelColliders: expected 4 wheels (front at 0 and 1, rear at 2 and 3), got " +
                                  std::to_string(m_WheelColliders.size()));
    if (m_WheelMeshes.size() != 4)
        Log::error("vehicle", where + "m_WheelMeshes: expected 4 wheel objects in the order of m_WheelColliders, got " +
                                  std::to_string(m_WheelMeshes.size()));
    if (!carSetup) Log::error("vehicle", where + "the car has no CarSetup on it or below it");
    // The pipeline indexes four wheels; a short list is padded with empty slots (they do nothing).
    m_WheelColliders.resize(4);
    // Entries beyond the fourth are dropped as well. OnStart reads slot 0 without checking the
    // size, so both lists must have their four slots by then.
    m_WheelMeshes.resize(4);
}

// Fills only the links that are still empty, so authored ones survive and repeated calls do no
// harm. That lets the role setters call it ahead of OnCreate.
void DriftController::findLinks() {
    if (!carInputController) carInputController = getComponent<CarInputController>();
    if (!carSoundController) carSoundController = getComponent<CarSoundController>();
    if (!carSetup) carSetup = object().getComponentInChildren<CarSetup>(true);
    if (!m_Rigidbody) m_Rigidbody = getComponent<RigidBody>();
}

void DriftController::OnStart() {
    // These copies must be taken before initUpgrades, which overwrites the top speed, torque and
    // brake values with base plus upgrade.
    defaultTopSpeed = m_Topspeed;
    defaultMaxTorque = m_MaxTorque;
    defaultBrakeTorque = m_BrakeTorque;
    defaultSteerHelper = m_SteerHelper;
    initUpgrades();

    // Runs after initUpgrades, so the Racing threshold equals the upgraded top speed: a base of
    // 100 with upgrade level 2 gives 115. Custom keeps the authored threshold and angle.
    switch (m_Preset) {
        case SelectPreset::Custom: break;
        case SelectPreset::Drift: SpeedThreshold = 2; DriftAttackAngle = 60; break;
        case SelectPreset::Stock: SpeedThreshold = 11; DriftAttackAngle = 35; break;
        case SelectPreset::Racing: SpeedThreshold = m_Topspeed; break;
    }

    // Anything other than 1 or 2 in the store leaves the authored unit in place.
    const int unit = Prefs::getInt(prefkeys::kSpeedType, 1);
    if (unit == 1) m_SpeedType = SpeedType::MPH;
    else if (unit == 2) m_SpeedType = SpeedType::KPH;

    // Opponents do not follow the player's settings. subscribed_ records which cars did subscribe,
    // so OnDestroy undoes only that.
    if (!bAICar) {
        SettingsManager::onSpeedTypeChanged.subscribe(this, &DriftController::OnSpeedTypeChanged);
        SettingsManager::onSensitivityChanged.subscribe(this, &DriftController::OnSensitivityChanged);
        subscribed_ = true;
    }

    // Has to precede the lap counter below, which writes to the label found here.
    findHud();
    speedUpdateTime = nextNodeTime = prevDist = wrongDirTimer = lapTime = 0;
    bWrongDir = trackCompleted = false;
    wrongDirCount = lapsCompleted = 0;

    // Without a Game instance the car still starts, with no laps to complete and no best lap.
    totalLaps = Game::ins ? Game::ins->getLevelLapCount() : 0;
    if (lapsText) lapsText->setText(std::to_string(lapsCompleted) + "/" + std::to_string(totalLaps));
    bestLap = Game::ins ? Prefs::getFloat(prefkeys::bestLap(Game::ins->getLevelName()), 0) : 0;

    // An opponent counts its markers and laps on the drivers' line when the level has one.
    const bool onLine = bAICar && AIPath::countDrivingNodes(scene()) > 0;
    totalCheckPoints = onLine ? AIPath::countDrivingNodes(scene()) : AIPath::countNodes(scene());
    checkPointsCompleted = 1;
    // The first node has to come from the same set that was counted above, or the checkpoint total
    // would not fit the route being followed.
    currentNode = onLine ? AIPath::firstDrivingNode(scene()) : AIPath::firstNode(scene());
    firstNode = currentNode;

    // Taken after the preset, so ending launch control returns to the preset's angle, for example
    // 35 for Stock, and not to the authored one.
    defaultDriftAttackAngle = DriftAttackAngle;
    // The slot may be empty after padding; the centre of mass is then left as it was.
    if (WheelCollider* front = m_WheelColliders[0].get())
        if (RigidBody* body = front->attachedRigidbody()) body->setCenterOfMass(ComOffset);
    m_Rigidbody = getComponent<RigidBody>();
    // Traction control holds back a share of the upgraded torque: 2000 with a setting of 0.25
    // starts at 1500, and a setting of 0 gives the full torque.
    m_CurrentTorque = m_MaxTorque - m_MaxTorque * m_TractionControl;

    mobilAccInp = scene().findObjectOfType<Accelerate>();
    mobilDccInp = scene().findObjectOfType<Decelerate>();
    mobilHandBrake = scene().findObjectOfType<HandBrake>();
    mobilControlChange = scene().findObjectOfType<ControlChange>();

    InputTurnSensitivity = bAICar ? 1.0f : sensitivityFor(Prefs::getInt(prefkeys::kSensitivity, 3));
    nextVibrateTime = 0;
}

// Each lookup starts from the result of the one before, so a missing panel leaves its labels null
// and the rest still works. Code using these links must check them, as OnStart does with lapsText.
void DriftController::findHud() {
    SceneObject* canvas = scene().find("Canvas");
    if (!canvas) {
        Log::error("vehicle", object().path() + ": the scene has no \"Canvas\" for the dashboard");
        return;
    }
    wrongDirSign = canvas->find("WrongDirSign");
    if (wrongDirSign) wrongDirSign->setActive(false);
    dashBoard = canvas->find("Dashboard");
    speedPanel = dashBoard ? dashBoard->find("SpeedPanel") : nullptr;
    auto label = [](SceneObject* parent, std::string_view name) -> Text* {
        SceneObject* o = parent ? parent->find(name) : nullptr;
        return o ? o->getComponent<Text>() : nullptr;
    };
    speedText = label(speedPanel.get(), "SpeedText");
    speedTypeText = label(speedPanel.get(), "SpeedTypeText");
    lapsText = label(dashBoard.get(), "LapsPanel/LapsText");
    if (speedText) speedText->setText("0");
}

// Adds to the saved defaults and not to the current values, so calling it twice does not stack.
// Acceleration level 3 adds 300 torque, brakes level 2 adds 100, and a car without a CarSetup
// keeps its base figures.
void DriftController::initUpgrades() {
    const CarSetup* setup = carSetup.get();
    const float top = setup ? setup->getTopSpeedUpgrade() : 0;
    const float accel = setup ? setup->getAccelerationUpgrade() : 0;
    const float brakes = setup ? setup->getBrakesUpgrade() : 0;
    m_Topspeed = defaultTopSpeed + top * 7.5f;
    m_MaxTorque = defaultMaxTorque + accel * 100;
    m_BrakeTorque = defaultBrakeTorque + brakes * 50;
}

// Settings 1 to 5 map to 0.8 to 1.2 in steps of 0.1, with 3 as the neutral 1.0. A value outside
// that range also gives 1.0.
float DriftController::sensitivityFor(int setting) {
    return setting >= 1 && setting <= 5 ? 0.7f + 0.1f * static_cast<float>(setting) : 1.0f;
}

void DriftController::OnSpeedTypeChanged() {
    if (!SettingsManager::ins) return;
    if (SettingsManager::ins->speedType == 1) m_SpeedType = SpeedType::MPH;
    else if (SettingsManager::ins->speedType == 2) m_SpeedType = SpeedType::KPH;
}

// Reads the live settings, whereas OnStart reads the stored preference; both go through
// sensitivityFor, so equal settings give equal steering.
void DriftController::OnSensitivityChanged() {
    InputTurnSensitivity = bAICar || !SettingsManager::ins ? 1.0f : sensitivityFor(SettingsManager::ins->sensitivity);
}

void DriftController::OnDestroy() {
    if (!subscribed_) return;
    SettingsManager::onSpeedTypeChanged.unsubscribeAll(*this);
    SettingsManager::onSensitivityChanged.unsubscribeAll(*this);
    subscribed_ = false;
}

void DriftController::OnCollisionEnter(const Collision&) {
    if (!SettingsManager::ins || SettingsManager::ins->vibration != 1) return;
    // Limits how often the device buzzes: after a vibration at time 10 the next is possible only
    // once the clock has passed 12, so a car scraping along a wall does not buzz on every contact.
    if (nextVibrateTime >= Time::time()) return;
    Device::services().vibrate(kCollisionVibrationMs, AccessOptions::hapticsStrength());
    nextVibrateTime = Time::time() + 2;
}

// Overrides the drift angle until disableLaunchControl restores the one saved in OnStart, so it
// should not be used before the car has started.
void DriftController::enableLaunchControl() {
    driftSensitivity = 20;
    DriftAttackAngle = 30;
}

void DriftController::disableLaunchControl() {
    driftSensitivity = 50;
    DriftAttackAngle = defaultDriftAttackAngle;
}

// Call once per car, since the name suffix is appended on each call. An AI driver already on the
// car is disabled, not removed, and aiCar is cleared.
void DriftController::setPlayerCar() {
    findLinks();  // a role may be given to a copy that has not been created yet
    bAICar = false;
    if (AICar* driver = getComponent<AICar>()) driver->setEnabled(false);
    aiCar = nullptr;
    object().setName(object().name() + "_Player");
    object().setTag(kPlayerTag);
    initialized = true;
}

void DriftController::setAICar() {
    findLinks();
    bAICar = true;
    AICar* driver = getComponent<AICar>();
    // A driver already on the car is reused, so a template that carries its own AICar does not end
    // up with two.
    aiCar = driver ? driver : &object().addComponent<AICar>();
    object().setName(object().name() + "_AICar");
    object().setTag(kAICarTag);
    if (CarSetup* setup = carSetup.get()) setup->object().setName(setup->object().name() + " AICar");
    initialized = true;
}

}  // namespace cs

namespace cs {

// Built from the length of the velocity, so reversing also reads as positive. The factor is fixed
// and does not follow m_SpeedType.
float DriftController::getCurrentSpeed() const { return m_Rigidbody ? m_Rigidbody->velocity().magnitude() * kMph : 0.0f; }

// The size test matters before OnCreate has padded the list. Index 0 is a front wheel and index 2,
// used below, a rear one.
Transform* DriftController::getFrontWheelTransform() const {
    return m_WheelMeshes.size() > 0 && m_WheelMeshes[0] ? &m_WheelMeshes[0]->transform() : nullptr;
}

Transform* DriftController::getRearWheelTransform() const {
    return m_WheelMeshes.size() > 2 && m_WheelMeshes[2] ? &m_WheelMeshes[2]->transform() : nullptr;
}

}  // namespace cs
