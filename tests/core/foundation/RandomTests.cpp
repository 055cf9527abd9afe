/*
 * Checks that the shared generator repeats after seeding and that its integer, float and sphere
 * draws keep to their ranges and cover them; each test seeds first, so the statistical limits give
 * the same verdict on every run.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/foundation/Random.h"

namespace cs {
namespace {

TEST(Random, SeedRepeatsTheSequence) {
    Random::seed(42);
    const float a = Random::range(0.0f, 1.0f);
    const int b = Random::range(0, 1000);
    // The draws after reseeding must follow the same order of types, as each one advances the
    // shared state.
    Random::seed(42);
    EXPECT_EQ(Random::range(0.0f, 1.0f), a);
    EXPECT_EQ(Random::range(0, 1000), b);
}

TEST(Random, IntegerRangeExcludesTheUpperEnd) {
    Random::seed(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    // With 2000 draws over four values, a missing one points to a wrong range rather than bad
    // luck.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    // Empty or inverted ranges give the lower bound rather than anything outside.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 2), 5);
    // The widest range does not overflow.
    const int wide = Random::range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The span here is 2^32 - 1, which does not fit in an int.
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(Random, FloatRangeStaysInsideAndReachesBothEnds) {
    // With 2^24 steps, a small range hits its ends often enough to see them.
    Random::seed(7);
    // Each bound starts at the opposite end, so the first draw replaces it.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // About 20 of the 200000 draws should fall within 1e-4 of each end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::range(2.0f, -2.0f);  // swapped bounds
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
    }
    EXPECT_EQ(Random::range(3.0f, 3.0f), 3.0f);
}

TEST(Random, PointsInsideTheUnitSphereFillIt) {
    Random::seed(3);
    Vec3 sum;
    float maxLen = 0;
    for (int i = 0; i < 5000; ++i) {
        const Vec3 p = Random::insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        maxLen = std::max(maxLen, p.magnitude());
        sum += p;
    }
    // About 14% of a unit ball's volume lies beyond radius 0.95, so uniform points reach it
    // easily.
    EXPECT_GT(maxLen, 0.95f);
    EXPECT_LT((sum / 5000.0f).magnitude(), 0.05f);  // centred
}

}  // namespace
}  // namespace cs
