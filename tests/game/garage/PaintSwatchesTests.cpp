// The paint window's recent colours as stored: newest first, no repeats, eight at most, and a
// damaged value keeps what colours it still holds.

#include <gtest/gtest.h>

#include "garage/PaintSwatches.h"
#include "garage/ShowroomFraming.h"

namespace cs::test {
namespace {

TEST(RecentColours, NewestFirstWithoutRepeatsAndEightAtMost) {
    std::vector<Color> list;
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    recentcolours::push(list, red);
    recentcolours::push(list, green);
    recentcolours::push(list, Color{1.0f, 0.001f, 0, 1});  // red again, to the stored precision
    EXPECT_EQ(recentcolours::format(list), "FF0000,00FF00");
    for (int i = 0; i < 10; ++i) recentcolours::push(list, Color{i / 10.0f, 0.5f, 0.25f, 1});
    ASSERT_EQ(list.size(), recentcolours::kKept);
    EXPECT_EQ(recentcolours::format(list).substr(0, 6), "E68040") << "the last one first";

    bool damaged = true;
    const std::vector<Color> back = recentcolours::parse(recentcolours::format(list), damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(recentcolours::format(back), recentcolours::format(list));
}

TEST(RecentColours, ADamagedValueKeepsTheColoursItHolds) {
    struct Case {
        const char* stored;
        const char* kept;
        bool damaged;
    };
    const Case cases[] = {{"", "", false},
                          {"00FF00", "00FF00", false},
                          {"00ff00,ZZZZZZ,0000FF", "00FF00,0000FF", true},
                          {"12345,FF0000", "FF0000", true},
                          {"FF0000,", "FF0000", true},
                          {"1,2,3,4,5,6,7,8,9,A", "", true},
                          {"000001,000002,000003,000004,000005,000006,000007,000008,000009",
                           "000001,000002,000003,000004,000005,000006,000007,000008", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        bool damaged = false;
        EXPECT_EQ(recentcolours::format(recentcolours::parse(c.stored, damaged)), c.kept);
        EXPECT_EQ(damaged, c.damaged);
    }
}

TEST(ShowroomFraming, TheCarMovesLeftByMostOfHalfWhatTheWindowTakes) {
    struct Case {
        float left, width, shift;
    };
    const Case cases[] = {{1000, 1000, 0.0f},   // a window off the right edge takes nothing
                          {500, 1000, 0.2f},    // half the screen
                          {585, 1024, 0.1715f}, // the paint panel at 4:3
                          {-50, 1000, 0.42f},   // over the whole screen: moved, within bounds
                          {300, 0, 0.0f}};      // no screen yet
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_NEAR(ShowroomFraming::shiftFor(c.left, c.width), c.shift, 1e-3f);
    }
}

}  // namespace
}  // namespace cs::test
