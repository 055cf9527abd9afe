#pragma once
// The game's one source of randomness. Seedable so that headless runs and tests repeat exactly.

#include <cstdint>
#include <random>

#include "core/foundation/Vec.h"

namespace cs {

class Random {
public:
    static void seed(std::uint64_t seed);
    /// Seeds from the clock, unless a fixed seed was requested (a headless run with --seed, a test).
    static void seedFromClock();
    /// Seeds now and makes later seedFromClock() calls keep this sequence.
    static void fixSeed(std::uint64_t seed);
    /// Uniform in [min, max], both ends included. Swapped bounds are accepted.
    [[nodiscard]] static float range(float min, float max);
    /// Uniform in [min, max): the upper end is excluded. Returns min when max <= min.
    [[nodiscard]] static int range(int min, int max);
    /// Uniform in [0, 1], both ends included.
    [[nodiscard]] static float value();
    /// A point inside (or on) the sphere of radius 1.
    [[nodiscard]] static Vec3 insideUnitSphere();
    [[nodiscard]] static Vec3 onUnitSphere();
    [[nodiscard]] static Vec2 insideUnitCircle();

    /// The engine itself, for code that needs a distribution of its own.
    [[nodiscard]] static std::mt19937_64& engine();
};

}  // namespace cs
