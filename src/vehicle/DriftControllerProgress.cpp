// The player's place on the route: once a second the car compares its distance to the marker it
// is heading for with the next and the previous one, moves along the route, and counts driving
// against it; three such moves raise the wrong-way sign. Also the dashboard's speed read-out.

#include "ai/AINode.h"
#include "core/foundation/Format.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "level/Level.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

bool showing(const Ref<SceneObject>& sign) { return sign && sign->activeSelf(); }

}  // namespace

void DriftController::closestNode() {
    // An opponent is moved along the route by its driver. The player's car keeps its own progress
    // even on autopilot (its driver keeps a marker of its own), so its laps count by this rule.
    if (bAICar || !currentNode) return;
    if (GameManager::ins && GameManager::ins->isLevelEnded()) return;
    if (Game::ins && Game::ins->getLevel() && Game::ins->getLevel()->freeRide) return;

    if (trackCompleted) {
        hideWrongDirSign();
        return;
    }
    if (bWrongDir) {
        wrongDirTimer += Time::deltaTime();
        if (wrongDirSign && !wrongDirSign->activeSelf() && wrongDirTimer > 0.5f) wrongDirSign->setActive(true);
    }
    const float now = Time::time();
    if (nextNodeTime > now) return;
    nextNodeTime = now + 1;

    const Vec3 here = transform().position();
    AINode* node = currentNode.get();
    AINode* next = node->nextNode.get();
    AINode* previous = node->previousNode.get();
    const float d = Vec3::distance(here, node->transform().position());
    const float dn = next ? Vec3::distance(here, next->transform().position()) : d;
    const float dp = previous ? Vec3::distance(here, previous->transform().position()) : d;

    if (next && dn < d && next->number == node->number + 1) {
        if (showing(wrongDirSign)) {
            hideWrongDirSign();
            bWrongDir = false;
            wrongDirCount = 0;
        }
        checkPointsCompleted += 1;
        currentNode = next;
    } else if (previous && dp < d && verticalInput > 0.1f && node->number == previous->number + 1) {
        countWrongWay();
        checkPointsCompleted -= 1;
        currentNode = previous;
    } else if (!previous) {
        if (d > prevDist && prevDist > 0 && verticalInput > 0.1f) {
            countWrongWay();
        } else if (d < prevDist && prevDist > 0) {
            bWrongDir = false;
            hideWrongDirSign();
        }
    }
    prevDist = d;
}

void DriftController::countWrongWay() {
    wrongDirCount += 1;
    if (wrongDirCount >= 3) bWrongDir = true;
}

void DriftController::hideWrongDirSign() {
    if (!showing(wrongDirSign)) return;
    wrongDirSign->setActive(false);
    wrongDirTimer = 0;
}

void DriftController::updateSpeedLabel(float speedMs) {
    const float now = Time::time();
    if (speedUpdateTime >= now) return;
    const bool mph = m_SpeedType == SpeedType::MPH;
    if (speedText) speedText->setText(format::fixed(speedMs * (mph ? kMph : kKph), 0));
    if (speedTypeText) speedTypeText->setText(mph ? "MPH" : "KPH");
    speedUpdateTime = now + 0.1f;
}

}  // namespace cs
