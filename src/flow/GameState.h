#pragma once

namespace cs {

/// The gameplay scene's state; the values are stored as ints. A level has ended in the completed
/// and failed states (GameManager::isLevelEnded).
enum class GameState : int {
    Paused = 0,
    Loading = 1,
    Startup = 2,
    StartRunning = 3,
    Countdown = 4,
    Running = 5,
    LevelCompletedAnimation = 6,
    LevelCompleted = 7,
    LevelFailedAnimation = 8,
    LevelFailed = 9,
    QuitGameWindow = 10,
    LoadingLevel = 11,
    MessageDialog = 12,
    ConfirmationDialog = 13,
    AllLevelsCompleted = 14,
};

}  // namespace cs
