/*
 * Checks number and lap time text against fixed tables, chiefly where rounding carries into
 * another digit, group or minute, or where a small negative value must not print as minus zero.
 */
#include <gtest/gtest.h>

#include "core/foundation/Format.h"

namespace cs {
namespace {

TEST(Format, GroupSeparatedIntegers) {
    struct Case { double value; const char* text; };
    const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"},
                          {-1234, "-1,234"}, {999.5, "1,000"}, {-0.4, "0"}, {12345.49, "12,345"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(format::n0(c.value), c.text);
    }
}

TEST(Format, FixedPointRoundsHalfAwayFromZero) {
    EXPECT_EQ(format::f0(2.5), "3");
    EXPECT_EQ(format::f0(-2.5), "-3");
    EXPECT_EQ(format::f0(2.49), "2");
    EXPECT_EQ(format::f0(-0.4), "0");
    // The nearest double to 2.675 lies slightly below it, so rounding its exact binary value would
    // give 2.67.
    EXPECT_EQ(format::fixed(2.675, 2), "2.68");
    EXPECT_EQ(format::fixed(1.0, 1), "1.0");
}

TEST(Format, LapTimes) {
    struct Case { double seconds; const char* text; };
    // 3725.5 seconds is 1 hour, 2 minutes and 5.5 seconds, and the hour is dropped. Negative times
    // show as zero.
    const Case cases[] = {
        {83.456, "01:23.45"},  // hundredths truncated
        {3600, "00:00.00"},    // minutes of the hour
        {59.999, "00:59.99"},  // rounded to the millisecond first, then truncated
        {59.9996, "01:00.00"}, // rounds up into the next minute
        {0, "00:00.00"},
        {61.005, "01:01.00"},
        {61.5, "01:01.50"},
        {3725.5, "02:05.50"},
        {-3, "00:00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(format::lapTime(c.seconds), c.text);
    }
}

}  // namespace
}  // namespace cs
