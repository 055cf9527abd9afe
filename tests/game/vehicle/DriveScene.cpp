/*
 * Puts a car on flat ground and drives it step by step. The constructor copies the car templates
 * into the test's content folder, spawn loads one and gives it a role, and the driving helpers
 * write the inputs and advance the engine one physics step per frame. stepAt forces a speed first
 * and then takes a single step through drive, so the car's code meets that speed.
 */
#include "game/vehicle/DriveScene.h"

#include <filesystem>

#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"

namespace cs::test {

DriveScene::DriveScene() {
    const auto cars = std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / "templates" / "cars";
    // The recursive copy creates only the last folder itself, so its parent must exist first.
    std::filesystem::create_directories(content / "templates");
    std::filesystem::copy(cars, content / "templates" / "cars", std::filesystem::copy_options::recursive);
}

DriftController& DriveScene::spawn(const std::string& file, bool player, float yaw, const std::string& extra,
                                   const std::function<void(DriftController&)>& beforeStart, int settleFrames) {
    // The ground box is 1 high and centred at -0.5, which puts its top at y = 0.
    load(R"({"scene": "Test", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4000, 1, 4000]}]},
        {"name": "Holder", "active": false, "children": [{"template": "templates/cars/)" + file + R"(", "name": "Car"}]})" +
         extra + "]}");
    SceneObject& copy = scene().instantiate(*scene().findIncludingInactive("Holder/Car"));
    copy.transform().setPosition({0, 0.05f, 0});
    copy.transform().setEulerAngles({0, yaw, 0});
    DriftController& car = *copy.getComponent<DriftController>();
    if (player) car.setPlayerCar();
    else car.setAICar();
    copy.setActive(true);
    // Runs before the first frame, so start-up works from the values set here.
    if (beforeStart) beforeStart(car);
    frames(settleFrames);  // start, and settle on the springs
    return car;
}

void DriveScene::drive(DriftController& car, float seconds, float throttle, float steer, bool handbrake) {
    // Adding a half rounds to the nearest step: a quotient of 9.9999 gives 10 steps, where plain
    // truncation would give 9.
    const int steps = static_cast<int>(seconds / Time::kPhysicsStep + 0.5f);
    for (int i = 0; i < steps; ++i) {
        car.verticalInput = throttle;
        car.InputTurn = steer;
        car.isBreaking = handbrake;
        engine.frame(Time::kPhysicsStep);
    }
}

void DriveScene::setSpeed(DriftController& car, float metresPerSecond) {
    // Replaces the whole velocity, so sideways and vertical motion is dropped too; rotation is
    // left alone.
    car.m_Rigidbody->setVelocity(car.transform().forward() * metresPerSecond);
}

}  // namespace cs::test

namespace cs::test {

void DriveScene::stepAt(DriftController& car, float mph, float throttle, float steer, bool handbrake) {
    setSpeed(car, mph / DriftController::kMph);
    drive(car, Time::kPhysicsStep, throttle, steer, handbrake);
}

}  // namespace cs::test
