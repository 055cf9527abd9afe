#include "ai/AICar.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "ai/AIRaceHooks.h"
#include "audio/CarSoundController.h"
#include "core/physics/RigidBody.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "vehicle/CarInputController.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

Vec3 unit(const Vec3& v) {
    const float m = v.magnitude();
    return m > 1e-5f ? v / m : Vec3{};
}

}  // namespace

void AICar::describe(Fields<AICar>& f) { f.add("recklessness", &AICar::recklessness); }

void AICar::OnStart() {
    stuckTimer = 0;
    driftController = getComponent<DriftController>();
    carInputController = getComponent<CarInputController>();
    carSoundController = getComponent<CarSoundController>();
    canHandbrake = true;
    nodeHandBrakeTime = brakeTime = 0;
    // A computer driver has no hands on the wheel to show (the in-car view is the player's).
    if (CarInputController* input = carInputController.get())
        if (SceneObject* hands = input->driverHands.get()) hands->setActive(false);
    const std::optional<AIDriverTune> tune = AILevelSource::current ? AILevelSource::current->aiDriverTune() : std::nullopt;
    if (tune) {
        nextNodeThreshold = tune->nextNodeThreshold;
        recklessness = tune->recklessness;
        bendThrottleFrom = std::clamp(tune->bendThrottleFrom, 0.0f, 0.95f);
    }
    rigidBody = getComponent<RigidBody>();
    DriftController* car = driftController.get();
    ownMarker_ = car && !car->bAICar;
    if (ownMarker_) {
        ownNode_ = AIPath::firstDrivingNode(scene());
        ownLapsSeen_ = car->lapsCompleted;
    }
}

AINode* AICar::marker() const {
    if (ownMarker_) return ownNode_.get();
    const DriftController* car = driftController.get();
    return car ? car->currentNode.get() : nullptr;
}

void AICar::setMarker(AINode* node) {
    if (ownMarker_) ownNode_ = node;
    else if (DriftController* car = driftController.get()) car->currentNode = node;
}

void AICar::OnPhysicsStep() {
    // Only a running race is driven: before the start, after the level ends, while paused, and in
    // a scene without the game's flow the outputs keep their last values.
    const GameManager* flow = GameManager::ins;
    if (!flow || flow->gameState != GameState::Running) return;
    nextNode();
}

// ---------------------------------------------------------------------------------------------
// The driving step

void AICar::nextNode() {
    DriftController* car = driftController.get();
    if (!car) return;
    const float now = Time::time();
    const float dt = Time::deltaTime();
    const float speed = car->getCurrentSpeed();

    if (car->trackCompleted) {
        coastToRest(speed);
        return;
    }
    if (nodeHandBrakeTime < now) handBrakeOff();
    // Hard braking (a collision, or too fast close to a limited marker): no steering meanwhile.
    if (brakeTime > now) {
        scaleVelocity(0.99f);
        OnStartDeceleration(10);
        acc = 0;
        dcc = -1;
        return;
    }
    // A player's car driven here: its own finish line starts the next lap, and the driver's too.
    if (ownMarker_ && car->lapsCompleted != ownLapsSeen_) {
        ownLapsSeen_ = car->lapsCompleted;
        ownNode_ = AIPath::firstDrivingNode(scene());
    }
    AINode* marker = this->marker();
    if (!marker) return;  // no route on this level: nothing to drive by
    marker = passMarkers(marker);

    angleVector = unit(local(marker->transform().position()));
    // The last marker of the last lap: hold the steering there and run straight for the line.
    if (!marker->nextNode && car->lapsCompleted == car->totalLaps - 1 && dist < 15) angleVector = Vec3{};

    const NodeSettings& s = marker->nodeSettings;
    const bool brake = keepToSpeedLimit(s, speed);
    tapHandBrake(s, speed, now);
    setThrottle(s.speedLimit, speed);
    if (brake) brakeTime = now + 0.05f;
    // The marker's own hand brake, held for its duration once close enough.
    if (s.handBrake && speed > 10 && !hb && nodeHandBrakeTime < now && dist <= s.handBrakeDistance) {
        hb = true;
        canHandbrake = false;
        nodeHandBrakeTime = now + s.handBrakeDuration;
    }
    steerTowardsMarker(speed, dt);
    watchForStuck(speed, dt);
}

void AICar::coastToRest(float speed) {
    acc = 0;
    if (speed > 5) {
        OnStartDeceleration(10);
    } else {
        scaleVelocity(0.999f);
        acc = dcc = 0;
    }
}

AINode* AICar::passMarkers(AINode* marker) {
    // Skip ahead when the next marker is as close and lies straight ahead.
    if (AINode* next = marker->nextNode.get()) {
        if (distanceTo(*next) <= distanceTo(*marker) && std::fabs(unit(local(next->transform().position())).x) < 0.1f) {
            advanceTo(next);
            release();
            marker = next;
        }
    }

    // Reaching the marker: on to the next, and once more when that one is close and straight ahead.
    dist = distanceTo(*marker);
    if (dist < nextNodeThreshold) {
        float d = dist;
        if (AINode* next = marker->nextNode.get()) {
            advanceTo(next);
            release();
            marker = next;
            d = distanceTo(*marker);
        }
        if (d < nextNodeThreshold + 2)
            if (AINode* after = marker->nextNode.get())
                if (std::fabs(unit(local(after->transform().position())).x) < 0.15f) {
                    advanceTo(after);
                    marker = after;
                    dist = distanceTo(*marker);
                }
    }
    return marker;
}

bool AICar::keepToSpeedLimit(const NodeSettings& s, float speed) {
    // The limit is scaled by the driver's recklessness.
    const float limit = s.speedLimit;
    bool brake = false;
    if (limit > 0 && speed >= limit * recklessness) {
        if (dist < s.speedLimitDistance) OnStartDeceleration(dist);
        if (dist < 30) {
            brake = true;
            if (dist < 20) scaleVelocity(0.985f);
        }
    } else if (limit == 0 || speed < 0.9f * limit * recklessness) {
        OnStartAcceleration();
    }
    return brake;
}

void AICar::tapHandBrake(const NodeSettings& s, float speed, float now) {
    // Short taps in sharp turns (and to turn on the spot when nearly stopped).
    const float ax = std::fabs(angleVector.x);
    const float threshold = s.handBrakeThresholdSpeed > 0 ? s.handBrakeThresholdSpeed : 40.0f;
    const bool pull = (!s.handBrake && speed > threshold && ax > 0.2f) || (speed > 3 && speed < 5 && ax > 0.8f);
    if (pull) {
        if (canHandbrake && nodeHandBrakeTime < now) {
            hb = true;
            canHandbrake = false;
            nodeHandBrakeTime = now + 0.05f;
        }
    } else {
        release();
        acc = 1;
        dcc = 0;
    }
}

void AICar::setThrottle(float limit, float speed) {
    // Less in turns at speed; full where the marker sets no limit. On a level of long sweeping
    // bends the lift only grows from `bendThrottleFrom` of the marker's limit to the limit, so a
    // curve taken well under its limit is driven on the throttle instead of coasting to a crawl.
    if (dcc == 0) {
        float lift = 3.0f * std::fabs(angleVector.x);
        if (limit > 0 && bendThrottleFrom > 0) {
            const float reach = limit * recklessness;
            lift *= mathf::clamp01((speed - bendThrottleFrom * reach) / std::max((1.0f - bendThrottleFrom) * reach, 1.0f));
        }
        acc = speed < 30 ? 1.0f : 1.0f - lift;
    }
    if (limit == 0) {
        release();
        acc = 1;
    } else {
        acc = std::clamp(acc, 0.1f, 1.0f);
    }
}

void AICar::steerTowardsMarker(float speed, float dt) {
    // Calmer when slow, and towards markers still far away.
    if (speed < 10) angleVector = angleVector * 0.5f;
    else if (speed < 20) angleVector = angleVector * 0.8f;
    if (speed > 10) {
        if (dist > 80) angleVector = angleVector * 0.3f;
        else if (dist > 50) angleVector = angleVector * 0.5f;
    }

    // The side turned towards grows, the other unwinds twice as fast.
    const float x = angleVector.x;
    const float k = std::min(1.0f, 2.0f * std::fabs(x));
    if (x > 0.001f) {
        right += k * dt;
        left = std::clamp(left + 2 * k * dt, -1.0f, 0.0f);
        isTurningRight = true;
        isTurningLeft = false;
    } else if (x < -0.001f) {
        left -= k * dt;
        right = std::clamp(right - 2 * k * dt, 0.0f, 1.0f);
        isTurningRight = false;
        isTurningLeft = true;
    }
}

void AICar::watchForStuck(float speed, float dt) {
    if (speed < kStuckSpeed) {
        stuckTimer += dt;
        if (stuckTimer > kStuckSeconds) {
            reSpawn();
            stuckTimer = 0;
        }
    } else {
        stuckTimer = 0;
    }
}

void AICar::advanceTo(AINode* node) {
    setMarker(node);
    if (!ownMarker_) driftController->checkPointsCompleted += 1;
}

// ---------------------------------------------------------------------------------------------
// Respawn, collisions, the finish line

void AICar::reSpawn() {
    AINode* marker = this->marker();
    if (!marker) return;
    AINode* to = marker->previousNode ? marker->previousNode.get() : (marker->nextNode ? marker->nextNode.get() : marker);
    setMarker(to);
    const Transform& pose = to->transform();
    transform().setPositionAndRotation(pose.position() - Vec3{0, kRespawnDrop, 0}, pose.rotation());
    isTurningRight = isTurningLeft = false;
    // Straight wheels: the car now faces along the route, and the lock it had while stuck would
    // steer it off again (on the last marker of the last lap the steering is held as it is).
    left = right = 0;
    acc = 0;
    dcc = -1;
    ++respawns_;
}

void AICar::OnCollisionEnter(const Collision& collision) {
    if (!collision.object || collision.object == &object()) return;
    const DriftController* other = collision.object->getComponentInParent<DriftController>();
    if (!other || &other->object() == &object()) return;
    const DriftController* car = driftController.get();
    if (car && car->getCurrentSpeed() > other->getCurrentSpeed()) brakeTime = Time::time() + 1;
}

void AICar::OnTrackFinish() {
    DriftController* car = driftController ? driftController.get() : getComponent<DriftController>();
    // Several colliders of the car may enter the line at one crossing: a finished car counts no more.
    if (!car || car->trackCompleted) return;
    if (car->checkPointsCompleted < car->totalCheckPoints - 3) return;
    car->lapsCompleted += 1;
    car->lapTime = AIRaceClock::current ? AIRaceClock::current->getElapsedTime() : 0.0f;
    if (car->lapsCompleted < car->totalLaps) {
        car->currentNode = car->firstNode;
        car->checkPointsCompleted = 1;
    } else {
        car->trackCompleted = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Pedals, hand brake, turning

void AICar::OnStartDeceleration(float distance) {
    acc = 0;
    dcc = distance < 90 ? -1.0f : -0.1f;
    if (carInputController) carInputController->brakeLightsON();
}

void AICar::OnStartAcceleration() {
    dcc = 0;
    if (carInputController) carInputController->brakeLightsOFF();
}

void AICar::OnStopDeceleration() {
    dcc = 0;
    if (carInputController) carInputController->brakeLightsOFF();
}

void AICar::handBrakeOff() {
    if (nodeHandBrakeTime > Time::time()) return;
    hb = false;
    dcc = 0;
    canHandbrake = true;
}

void AICar::release() {
    nodeHandBrakeTime = 0;
    handBrakeOff();
}

void AICar::OnStartTurnRight() {
    isTurningRight = true;
    isTurningLeft = false;
    turnRightStart = Time::time();
}

void AICar::OnStartTurnLeft() {
    isTurningLeft = true;
    isTurningRight = false;
    turnLeftStart = Time::time();
}

float AICar::getTurnRightDuration() const { return isTurningRight ? Time::time() - turnRightStart : 0.0f; }
float AICar::getTurnLeftDuration() const { return isTurningLeft ? Time::time() - turnLeftStart : 0.0f; }

float AICar::calculateTurnSpeed() const {
    return driftController ? driftController->getCurrentSpeed() * 0.01f : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void AICar::scaleVelocity(float factor) {
    if (RigidBody* body = rigidBody.get()) body->setVelocity(body->velocity() * factor);
}

Vec3 AICar::local(const Vec3& p) const { return transform().inverseTransformPoint(p); }

float AICar::distanceTo(const AINode& node) const { return Vec3::distance(transform().position(), node.transform().position()); }

}  // namespace cs
