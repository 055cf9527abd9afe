#pragma once
// A car driven by a program instead of a player, for measurements and driving tests: a gameplay
// scene loaded headless (no window, silent sound, a store in memory) with the chosen car and level,
// the race already running, and the car's controls worked every physics step.
//
// The controls are the player's own: the accelerator, brake and hand-brake buttons of the driving
// interface, and tilt steering, the phone's default, from a tilt reading of the device; the same
// steering goes to the "Horizontal" axis too (a game pad's stick), which the car smooths as its
// keyboard axis and takes as steering where it is stronger than the tilt (it never is). So the whole pipeline of the car runs as in the game. A scene
// without those controls gets the same values set on the car itself. One step() is one frame of
// one physics step (0.02 s).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {

class Accelerate;
class Decelerate;
class DriftController;
class Engine;
class HandBrake;
class PreferenceStore;
class RigidBody;
class Scene;

namespace drive {

/// What the driver does in one physics step.
struct Controls {
    bool throttle = false;
    bool brake = false;      // the brake pedal (reverse once stopped)
    bool handBrake = false;
    float steer = 0;         // −1 full left .. +1 full right
};

/// Steering that turns the car's course towards a heading, as a driver watching the road does.
/// Where steering turns the front wheels it holds a yaw rate proportional to the course error
/// (proportional and integral steering on the yaw-rate error), plus the turn rate of a curve being
/// followed. In the automatic drift mode steering also swings the rear wheels out at once, so there
/// it steers in small proportional touches with yaw damping, and not at all while the car is within
/// 3 degrees of its course (only steering of exactly 0 lets that mode's aim settle on the nose).
class Steering {
public:
    explicit Steering(const DriftController& car) : car_(car) {}
    /// Steering for this step, −1..1: towards `headingDegrees` (of the course), turning at
    /// `turnRate` deg/s on top (the rate of a curve being followed).
    float update(const class DriveSession& session, float headingDegrees, float turnRate = 0);

private:
    const DriftController& car_;
    float integral_ = 0;  // steering, −1..1
};

struct SessionOptions {
    std::string scene = "ProvingGround";
    int car = 0;    // index in the garage's order (Game.Cars)
    int level = 1;  // level number of the scene's Game
    /// Extra integer settings written before the scene loads (key, value).
    std::vector<std::pair<std::string, int>> prefs;
    /// Seeds the random numbers (the start position on the grid is drawn).
    unsigned long long seed = 1;
    /// Called with the player's car once the scene is built, before the car starts.
    std::function<void(DriftController&)> beforeStart;
};

class DriveSession {
public:
    /// Loads the scene and starts the race; on failure returns nothing and sets `error`.
    static std::unique_ptr<DriveSession> open(const std::filesystem::path& content, const SessionOptions& options,
                                              std::string& error);
    ~DriveSession();
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    [[nodiscard]] Scene& scene() const;
    [[nodiscard]] Engine& engine() const { return *engine_; }
    [[nodiscard]] DriftController& car() const { return *car_; }
    [[nodiscard]] RigidBody& body() const { return *body_; }

    /// Works the controls and runs one physics step.
    void step(const Controls& controls);
    /// Runs `seconds` of physics steps with the same controls.
    void hold(const Controls& controls, float seconds);
    /// Puts the car at rest at `position` (its root; y is kept when `keepHeight`), facing `yawDegrees`.
    void place(const Vec3& position, float yawDegrees, bool keepHeight = true);

    // The car's state, read after the last step.
    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Vec3 velocity() const;
    [[nodiscard]] float speedKmh() const;
    /// Yaw 0..360 degrees (0 facing +z, 90 facing +x).
    [[nodiscard]] float yaw() const;
    /// Yaw rate, degrees per second, positive turning right.
    [[nodiscard]] float yawRate() const;
    /// Angle from the velocity's direction to the car's heading about the up axis, degrees (−180..180);
    /// positive when the nose points right of where the car is going. 0 below 1 m/s.
    [[nodiscard]] float slipAngle() const;
    /// Game time since the race started, s.
    [[nodiscard]] float time() const;

    /// Heading of a direction in the ground plane, degrees: 0 along +z, 90 along +x.
    [[nodiscard]] static float headingOf(const Vec3& direction);
    /// An angle brought into −180..180 degrees.
    [[nodiscard]] static float wrap180(float degrees);
    /// Heading of the velocity, or of the nose below 2 m/s.
    [[nodiscard]] float course() const;

private:
    DriveSession() = default;

    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<Engine> engine_;
    DriftController* car_ = nullptr;
    RigidBody* body_ = nullptr;
    Accelerate* accelerate_ = nullptr;
    Decelerate* decelerate_ = nullptr;
    HandBrake* handBrake_ = nullptr;
    bool steeringControls_ = false;  // the canvas has the control switch (tilt steering reads the axis)
    float steer_ = 0;
    float prevYaw_ = 0, yawRate_ = 0;
    double startTime_ = 0;
};

}  // namespace drive
}  // namespace cs
