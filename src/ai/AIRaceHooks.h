#pragma once
// What the computer driver asks of the level it races on: the driving tune the level authors and
// the race clock. The level folder implements both (level/Game and level/Timer) and publishes each
// in `current` while it lives, so the driver reaches the level without depending on it.

#include <optional>

namespace cs {

/// The level's tune of the computer driver, as authored on the level.
struct AIDriverTune {
    float nextNodeThreshold = 12;  // m
    float recklessness = 1;        // multiplier on every speed limit
    float bendThrottleFrom = 0;    // share of the limit above which the driver lifts in bends
};

class AILevelSource {
public:
    static inline AILevelSource* current = nullptr;

    /// The tune of the level being played; none when no level is built.
    [[nodiscard]] virtual std::optional<AIDriverTune> aiDriverTune() const = 0;

protected:
    AILevelSource() = default;
    AILevelSource(const AILevelSource&) = default;
    AILevelSource& operator=(const AILevelSource&) = default;
    ~AILevelSource() = default;
};

class AIRaceClock {
public:
    static inline AIRaceClock* current = nullptr;

    /// Seconds of the race so far.
    [[nodiscard]] virtual float getElapsedTime() const = 0;

protected:
    AIRaceClock() = default;
    AIRaceClock(const AIRaceClock&) = default;
    AIRaceClock& operator=(const AIRaceClock&) = default;
    ~AIRaceClock() = default;
};

}  // namespace cs
