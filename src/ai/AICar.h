#pragma once
// The computer driver of a car. It never touches wheels or torques: every physics step of a
// running race it looks at the car's speed and at the route markers, moves the car's current
// marker along the route and writes five driver outputs that the car's input processing treats
// like a player's controls: `left` (−1..0) and `right` (0..1) steering accumulators, `acc` (0..1)
// and `dcc` (−1..0) pedals and the hand brake `hb`. Besides the outputs it slows the car's body
// directly when it brakes hard, puts the car back on the route when it is stuck, brakes after
// running into a slower car, and counts its own laps at the finish line.
//
// Its whole view of the world is the car's speed (mph) and where the current marker (and the one
// after it) lies in the car's own frame; corners are shaped by the markers' places and their
// NodeSettings, and `recklessness` scales every speed limit.
//
// It drives by the level's driving line ("AILine") when there is one, else by the route. On an
// opponent the car's own marker fields follow the driver (the opponent has no course progress of
// its own); a driver put in a player's car (the headless race) keeps a marker of its own and leaves
// the car's course progress and lap rule to the car.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class AINode;
class CarInputController;
class CarSoundController;
class DriftController;
class RigidBody;
struct NodeSettings;

class AICar : public Component {
public:
    static void describe(Fields<AICar>& f);
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;

    /// The driving step, once per physics step while the race runs.
    void nextNode();
    /// The car crossed the finish line: counts a lap when at most three markers were missed, timed
    /// by the race clock; restarts the route at marker 1 while laps remain, else finishes the car.
    void OnTrackFinish();
    /// Puts the car back on the route, on the marker before the current one (the next one at
    /// marker 1), facing along the route with its wheels straight.
    void reSpawn();

    void OnStartDeceleration(float distance);
    void OnStartAcceleration();
    void OnStopAcceleration() { acc = 0; }
    void OnStopDeceleration();
    void OnStartTurnRight();
    void OnStartTurnLeft();
    [[nodiscard]] float getTurnRightDuration() const;
    [[nodiscard]] float getTurnLeftDuration() const;
    [[nodiscard]] float calculateTurnSpeed() const;
    /// Lets the hand brake go, unless a pull is still being held.
    void handBrakeOff();
    void setRecklessness(float r) { recklessness = r; }
    /// Times the car was put back on the route this run.
    [[nodiscard]] int getRespawnCount() const { return respawns_; }

    /// Below this speed (mph) for longer than kStuckSeconds the car counts as stuck.
    static constexpr float kStuckSpeed = 5.0f;
    static constexpr float kStuckSeconds = 3.0f;
    /// How far below a marker a respawned car is put (its root sits lower than the marker).
    static constexpr float kRespawnDrop = 0.3f;

    // Outputs.
    float acc = 0;
    float dcc = 0;
    float left = 0;
    float right = 0;
    bool hb = false;

    // State.
    bool isTurningRight = false;
    bool isTurningLeft = false;
    float turnRightStart = 0;
    float turnLeftStart = 0;
    float stuckTimer = 0;
    float recklessness = 1;  // replaced from the level on start
    float bendThrottleFrom = 0;  // share of a marker's limit above which bends take a lift; from the level
    Vec3 angleVector{};      // towards the marker, car's frame, after the step's damping
    Ref<DriftController> driftController;
    Ref<CarInputController> carInputController;
    Ref<CarSoundController> carSoundController;
    bool canHandbrake = true;
    float nodeHandBrakeTime = 0;  // game time until which the current pull is held
    float brakeTime = 0;          // game time until which the driver brakes hard
    float nextNodeThreshold = 12; // m at which a marker counts as reached; from the level
    float dist = 0;               // m to the current marker, as last measured
    Ref<RigidBody> rigidBody;

private:
    // The parts of the driving step, in the order it runs them.
    /// A finished car coasts to rest and stays there.
    void coastToRest(float speed);
    /// Moves on past the markers reached or skipped; returns the marker now driven for and
    /// measures `dist` to it.
    AINode* passMarkers(AINode* marker);
    /// Brakes when over the marker's limit (returns whether close enough to brake hard), else
    /// accelerates while well under it.
    bool keepToSpeedLimit(const NodeSettings& s, float speed);
    void tapHandBrake(const NodeSettings& s, float speed, float now);
    void setThrottle(float limit, float speed);
    void steerTowardsMarker(float speed, float dt);
    /// Puts the car back on the route after kStuckSeconds below kStuckSpeed.
    void watchForStuck(float speed, float dt);

    /// nodeHandBrakeTime to 0, then handBrakeOff(): always lets the hand brake go.
    void release();
    void advanceTo(AINode* node);
    void scaleVelocity(float factor);
    [[nodiscard]] Vec3 local(const Vec3& worldPoint) const;
    [[nodiscard]] float distanceTo(const AINode& node) const;

    /// The marker driven for, and the count of markers passed on this lap.
    [[nodiscard]] AINode* marker() const;
    void setMarker(AINode* node);

    int respawns_ = 0;
    bool ownMarker_ = false;  // driving a player's car: the car's progress fields are not the driver's
    Ref<AINode> ownNode_;
    int ownLapsSeen_ = 0;
};

}  // namespace cs
