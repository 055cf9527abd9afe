/*
 * Feeds command lines and single --pref assignments to the option parser and checks which are
 * accepted, with what value, and how a refusal is worded. Each test walks a table of cases and
 * traces the one at hand, so a failure names its input. A refusal must return no value and fill
 * the error text; an accepted case is judged by its result.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace cs {
namespace {

// Puts a program name in front, where argv[0] belongs, and only then collects the pointers,
// because the insertion moves the strings. They live until this call returns, so a result that
// pointed into argv would dangle.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "countersteer");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// The upper limit itself is allowed. The whole word must be a number, so "10s" fails, and "nan"
// needs care because it is neither below 0 nor above the limit.
TEST(Options, SecondsTheLoopCannotReachAreRefused) {
    struct Case {
        const char* value;
        bool accepted;
    } const cases[] = {
        {"0", true}, {"2.5", true}, {"262144", true}, {"262145", false}, {"1e300", false}, {"inf", false},
        {"-1", false}, {"nan", false}, {"", false}, {"10s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string error;
        std::optional<Options> o = parse({"--seconds", c.value}, error);
        EXPECT_EQ(o.has_value(), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_NE(error.find("--seconds needs a number of seconds from 0 to 262144"), std::string::npos) << error;
        }
    }
}

// 1e-40 lies below the normal float range but above the smallest denormal, so it is kept. 1e-50
// would round to 0 and is refused, so that a setting does not silently become zero.
TEST(Options, FloatPrefsOutOfRangeSayWhichWay) {
    struct Case {
        const char* value;
        const char* error;  // nullptr: accepted
        float stored;
    } const cases[] = {
        {"0.35", nullptr, 0.35f},
        {"1e-40", nullptr, 1e-40f},  // denormal: kept, rounded
        {"-3.4e38", nullptr, -3.4e38f},
        {"1e-50", "\"1e-50\" is too small for a 32-bit float (the smallest is about 1.4e-45); write 0 if 0 is meant", 0},
        {"-1e-50", "is too small for a 32-bit float", 0},
        {"1e39", "\"1e39\" is too large for a 32-bit float (at most about 3.4e38)", 0},
        {"inf", "\"inf\" is not a finite number", 0},
        {"nan", "\"nan\" is not a finite number", 0},
        {"fast", "\"fast\" is not a finite number", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string error;
        std::optional<PrefAssignment> a = parsePrefAssignment(std::string("Volume=float:") + c.value, error);
        if (!c.error) {
            ASSERT_TRUE(a) << error;
            // An exact comparison: the parser must round the text to the same float as the
            // compiler does the literal.
            EXPECT_EQ(a->floatValue, c.stored);
        } else {
            EXPECT_FALSE(a);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_TRUE(error.starts_with("--pref Volume: ")) << error;
        }
    }
}

// The 23-digit case does not fit 64 bits either, and must still be called out of range, not "not a
// whole number".
TEST(Options, IntPrefsOutsideThirtyTwoBitsAreOutOfRangeNotNonNumbers) {
    struct Case {
        const char* value;
        const char* error;  // nullptr: accepted
        // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an
        // int before the minus applies.
        int stored;
    } const cases[] = {
        {"2147483647", nullptr, 2147483647},
        {"-2147483648", nullptr, -2147483647 - 1},
        {"2147483648", "2147483648 is out of range for an int (-2147483648 to 2147483647)", 0},
        {"-2147483649", "-2147483649 is out of range for an int (-2147483648 to 2147483647)", 0},
        {"99999999999999999999999", "is out of range for an int", 0},
        {"12k", "\"12k\" is not a whole number", 0},
        {"", "\"\" is not a whole number", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string error;
        std::optional<PrefAssignment> a = parsePrefAssignment(std::string("Money=int:") + c.value, error);
        if (!c.error) {
            ASSERT_TRUE(a) << error;
            EXPECT_EQ(a->intValue, c.stored);
        } else {
            EXPECT_FALSE(a);
            EXPECT_EQ(error.rfind("--pref Money: ", 0), 0u) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(Options, RaceOptionsWithoutARaceAreRefusedNotIgnored) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    } const cases[] = {
        {{"--laps", "3"}, "--laps sets the laps of a headless --race LEVEL only; without --race it would change nothing"},
        {{"--headless", "--laps", "1", "--seconds", "5"}, "--laps sets the laps"},
        {{"--ai-only"}, "--ai-only puts a computer driver in the player's car of a headless --race LEVEL only"},
        {{"--headless", "--ai-only", "--race", "1", "--laps", "2"}, nullptr},
    };
    for (const Case& c : cases) {
        // Reads the first and last word, so every row needs at least one argument.
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
        std::string error;
        std::optional<Options> o = parse(c.args, error);
        EXPECT_EQ(o.has_value(), c.error == nullptr) << error;
        // A failed EXPECT does not end the test, so the result is checked again before it is used.
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else if (o) {
            // The 2 belongs to the one accepted row; another accepted row with other laps needs a
            // column for its value.
            EXPECT_EQ(o->raceLaps, 2);
        }
    }
}

}  // namespace
}  // namespace cs
