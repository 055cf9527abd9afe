// The percentiles a windowed run prints when it ends.

#include <gtest/gtest.h>

#include <cmath>

#include "FrameTimes.h"

namespace cs {
namespace {

TEST(FrameTimes, PercentilesAreNearestRankAndIgnoreWhatIsNotATime) {
    FrameTimes none;
    EXPECT_EQ(none.percentile(50), 0) << "no frames, no figure to report";

    FrameTimes t;
    for (int ms = 1; ms <= 100; ++ms) t.add(ms);
    t.add(-1);
    t.add(std::nan(""));
    EXPECT_EQ(t.count(), 100u);
    struct Case {
        double p, ms;
    } const cases[] = {{0, 1}, {50, 50}, {95, 95}, {99, 99}, {100, 100}, {150, 100}};
    for (const Case& c : cases) EXPECT_EQ(t.percentile(c.p), c.ms) << "p" << c.p;

    // One long hitch among steady frames shows in p99 only.
    FrameTimes steady;
    for (int i = 0; i < 199; ++i) steady.add(16.7);
    steady.add(250);
    EXPECT_DOUBLE_EQ(steady.percentile(50), 16.7);
    EXPECT_DOUBLE_EQ(steady.percentile(99), 16.7);
    EXPECT_DOUBLE_EQ(steady.percentile(100), 250);
    EXPECT_EQ(steady.recent(3).size(), 3u);
    EXPECT_FLOAT_EQ(steady.recent(3).back(), 250.0f);
}

}  // namespace
}  // namespace cs
