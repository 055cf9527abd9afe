#include "vehicle/DriftController.h"

#include "core/foundation/Log.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/SceneObject.h"
#include "garage/CarSetup.h"
#include "vehicle/LeftButton.h"
#include "vehicle/RightButton.h"
#include "vehicle/SteeringWheel.h"

namespace cs {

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

void AdditionalControls::describe(Fields<AdditionalControls>& f) {
    f.add("mobilLeftButton", &AdditionalControls::mobilLeftButton);
    f.add("mobilRightButton", &AdditionalControls::mobilRightButton);
    f.add("mobilSteeringWheel", &AdditionalControls::mobilSteeringWheel);
}

void DriftController::OnStart() {}
void DriftController::OnPhysicsStep() {}
void DriftController::OnCollisionEnter(const Collision&) {}
void DriftController::OnDestroy() {}

void DriftController::OnCreate() {
    findLinks();
    const std::string where = object().path() + " [DriftController].";
    if (m_WheelColliders.size() != 4)
        Log::error("vehicle", where + "m_WheelColliders: expected 4 wheels (front at 0 and 1, rear at 2 and 3), got " +
                                  std::to_string(m_WheelColliders.size()));
    if (m_WheelMeshes.size() != 4)
        Log::error("vehicle", where + "m_WheelMeshes: expected 4 wheel objects in the order of m_WheelColliders, got " +
                                  std::to_string(m_WheelMeshes.size()));
    if (!carSetup) Log::error("vehicle", where + "the car has no CarSetup on it or below it");
}

void DriftController::findLinks() {
    if (!carSetup) carSetup = object().getComponentInChildren<CarSetup>(true);
    if (!m_Rigidbody) m_Rigidbody = getComponent<RigidBody>();
}

void DriftController::setPlayerCar() {
    findLinks();  // a role may be given to a copy that has not been created yet
    bAICar = false;
    // The AI driver (a later component on the same object) is switched off here once it exists.
    object().setName(object().name() + "_Player");
    object().setTag(kPlayerTag);
    initialized = true;
}

void DriftController::setAICar() {
    findLinks();
    bAICar = true;
    // The AI driver that steers an opponent is added here once its component exists.
    object().setName(object().name() + "_AICar");
    object().setTag(kAICarTag);
    if (CarSetup* setup = carSetup.get()) setup->object().setName(setup->object().name() + " AICar");
    initialized = true;
}

}  // namespace cs

namespace cs {

float DriftController::getCurrentSpeed() const { return m_Rigidbody ? m_Rigidbody->velocity().magnitude() * kMph : 0.0f; }

Transform* DriftController::getFrontWheelTransform() const {
    return m_WheelMeshes.size() > 0 && m_WheelMeshes[0] ? &m_WheelMeshes[0]->transform() : nullptr;
}

Transform* DriftController::getRearWheelTransform() const {
    return m_WheelMeshes.size() > 2 && m_WheelMeshes[2] ? &m_WheelMeshes[2]->transform() : nullptr;
}

}  // namespace cs
