#pragma once
// What the game manager asks of the level it runs and of that level's race standings. The level
// implements both (level/Game and level/RaceStandings) and publishes each in `current` while it
// lives, so the game flow reaches the level without depending on it. Neither slot is set outside
// a level scene; every caller checks for null, as it would for a level that is not there.

#include <string>

namespace cs {

class RunningLevel {
public:
    static inline RunningLevel* current = nullptr;

    [[nodiscard]] virtual bool isParkingMission() const = 0;
    [[nodiscard]] virtual bool isFreeRide() const = 0;
    [[nodiscard]] virtual int getLevelXP() const = 0;
    [[nodiscard]] virtual int getLevelToLoad() const = 0;
    [[nodiscard]] virtual int getCurrentParkingLevelIndex() const = 0;
    [[nodiscard]] virtual bool nextParkingLevelAvailabile() const = 0;
    [[nodiscard]] virtual int getNextParkingLevel() const = 0;

    virtual void OnGameStarted() = 0;
    virtual void OnLevelCompleted() = 0;
    virtual void OnLevelFailed() = 0;

protected:
    RunningLevel() = default;
    RunningLevel(const RunningLevel&) = default;
    RunningLevel& operator=(const RunningLevel&) = default;
    ~RunningLevel() = default;
};

class RaceOutcome {
public:
    static inline RaceOutcome* current = nullptr;

    /// The player has finished (or the level was completed for them): keeps the place and the gap.
    virtual void OnPlayerFinished() = 0;
    [[nodiscard]] virtual bool finished() const = 0;
    [[nodiscard]] virtual int finalPlace() const = 0;
    /// The level end card's line for the kept place and gap.
    [[nodiscard]] virtual std::string finalResultText() const = 0;

protected:
    RaceOutcome() = default;
    RaceOutcome(const RaceOutcome&) = default;
    RaceOutcome& operator=(const RaceOutcome&) = default;
    ~RaceOutcome() = default;
};

}  // namespace cs
