#pragma once
// Fixture for the car's own behaviour: a shipped car template on a large flat ground, given its
// role the way the level set-up gives it (right after the copy is made, before it starts). The
// scene has no canvas controls, so a test drives by setting the car's inputs directly.

#include <functional>
#include <string>

#include "core/physics/RigidBody.h"
#include "game/GameScene.h"
#include "vehicle/DriftController.h"

namespace cs::test {

class DriveScene : public GameScene {
protected:
    DriveScene();

    /// Car template `file` (under templates/cars) at the origin facing `yaw`, with the player's
    /// role or an opponent's, started. `extra` adds objects to the scene (JSON, comma-led);
    /// `beforeStart` may change the created car before it starts; `settleFrames` of 1/60 s follow
    /// (the first starts the car, physics steps begin with the second).
    DriftController& spawn(const std::string& file = "Hatch.json", bool player = true, float yaw = 0,
                           const std::string& extra = "",
                           const std::function<void(DriftController&)>& beforeStart = {}, int settleFrames = 30);
    /// One physics step at `mph` along the nose with the given inputs set just before it.
    void stepAt(DriftController& car, float mph, float throttle, float steer = 0, bool handbrake = false);
    /// Holds the pedals and steering for `seconds` of physics, re-applying them every step.
    void drive(DriftController& car, float seconds, float throttle, float steer = 0, bool handbrake = false);
    /// Forward speed set directly, along the car's nose.
    static void setSpeed(DriftController& car, float metresPerSecond);
    static float kmh(const DriftController& car) { return car.m_Rigidbody->velocity().magnitude() * 3.6f; }
};

}  // namespace cs::test
