#pragma once
// A race of two computer drivers without a window: the gameplay scene loaded with a store in
// memory (the saved game is neither read nor written), the player's car driven by a second AICar
// and the opponent by its own, the race started at once (no tap, no countdown) and run physics
// step by physics step until both cars have finished or the time limit has passed. The player's
// finish does not stop the opponent here: the race runs on until both are home.
//
// Used by `countersteer --headless --race LEVEL --laps N --ai-only`, the race benchmark and the
// tests that check every track can be raced.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cs::race {

struct RaceOptions {
    std::filesystem::path content;  // the content folder
    int level = 1;                  // a race level (not a free ride or a parking mission)
    int laps = 3;                   // replaces the level's lap count
    unsigned long long seed = 1;    // the grid position and the opponent's looks are drawn
    int car = 0;                    // car template of both cars (garage order)
    double maxSeconds = 20 * 60;    // s of game time after which the race is given up
    bool presented = false;         // runs the picture's work too (effects, interface), as a window
                                    // would: for tests that look at it; the results are the same
};

struct CarResult {
    std::string name;               // the car's object name ("Coupe_Player", "Coupe_AICar")
    bool player = false;
    bool finished = false;
    int laps = 0;                   // laps counted at the finish line
    std::vector<float> lapTimes;    // s, one per counted lap
    float best = 0;                 // s; 0 without a counted lap
    float total = 0;                // s from the start to the finish (or to the end of the run)
    int respawns = 0;               // times the driver put the car back on the route
};

struct RaceResult {
    std::vector<CarResult> cars;    // the player's car first
    double simulatedSeconds = 0;    // game time from the start to the end of the race
    double wallSeconds = 0;         // real time of the same stretch
    double cpuSeconds = 0;          // processor time of the same stretch (steady on a busy machine)
    double setupSeconds = 0;        // real time from the call to the start: the scene built, the start step run
    [[nodiscard]] bool allFinished() const;
    [[nodiscard]] double realtimeFactor() const { return wallSeconds > 0 ? simulatedSeconds / wallSeconds : 0.0; }
    [[nodiscard]] double cpuRealtimeFactor() const { return cpuSeconds > 0 ? simulatedSeconds / cpuSeconds : 0.0; }
};

/// Runs one race; returns nothing and sets `error` when it cannot start (no such level, not a
/// race, the scene did not load).
[[nodiscard]] std::optional<RaceResult> runRace(const RaceOptions& options, std::string& error);

/// "race: car=NAME finished=yes|no laps=L best=SECONDS total=SECONDS respawns=R"
[[nodiscard]] std::string resultLine(const CarResult& car);

/// Peak resident memory of this process so far, MB (0 where the system does not tell).
[[nodiscard]] double peakRssMb();

}  // namespace cs::race
