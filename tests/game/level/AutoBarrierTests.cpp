/*
 * Drives one automatic barrier through a full swing, tied to the game state: still before the
 * race, turning its hinge while Running, stopped after completion. The steps add up, so each check
 * depends on the time spent before it.
 */
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "game/GameScene.h"
#include "level/Game.h"
#include "level/AutoBarrier.h"

namespace cs::test {
namespace {

using Barrier = GameScene;

TEST_F(Barrier, SwingsDownRestsAndSwingsBackWhileTheRaceRuns) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "Hinge", "children": [{"name": "Arm", "components": [{"type": "AutoBarrier", "startTime": 0}]}]}]})");
    frames(1);
    AutoBarrier* arm = s.find("Hinge/Arm")->getComponent<AutoBarrier>();
    Transform& hinge = s.find("Hinge")->transform();
    step(1.0f);
    EXPECT_NEAR(hinge.localEulerAngles().z, 0, 1e-3) << "still while the race has not started";

    GameManager::ins->gameState = GameState::Running;
    step(2.5f);
    // Going down turns z negative: 2.5 s at 18 degrees is -45, which reads back as 315.
    EXPECT_NEAR(hinge.localEulerAngles().z, 360 - 45, 2.0) << "18 degrees per second with the defaults";
    step(2.6f);
    EXPECT_EQ(arm->dir, 2) << "down after about 5 s, resting";
    EXPECT_LE(hinge.localEulerAngles().z, 270.5f);
    step(3.1f);
    EXPECT_EQ(arm->dir, 3);
    step(5.2f);
    EXPECT_EQ(arm->dir, 4) << "back up, resting";

    GameManager::ins->gameState = GameState::LevelCompletedAnimation;
    frames(1);
    EXPECT_TRUE(arm->stopped);
    // Running again, so the arm now stays still because of its stopped flag and not because of the
    // state.
    GameManager::ins->gameState = GameState::Running;
    const float z = hinge.localEulerAngles().z;
    step(2.0f);
    EXPECT_EQ(hinge.localEulerAngles().z, z) << "stopped for good";
}

}  // namespace
}  // namespace cs::test
