#pragma once
// Whether the level-end states freeze the props of the gameplay scene (Rotate, Swing). Outside the
// gameplay scene there is no game flow and the props always move.

#include "flow/GameManager.h"

namespace cs {

[[nodiscard]] inline bool propsFrozenByLevelEnd() {
    const GameManager* gm = GameManager::ins;
    if (!gm) return false;
    switch (gm->gameState) {
        case GameState::LevelCompletedAnimation:
        case GameState::LevelCompleted:
        case GameState::LevelFailedAnimation:
        case GameState::LevelFailed:
            return true;
        default:
            return false;
    }
}

}  // namespace cs
