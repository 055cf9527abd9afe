/*
 * Checks curve evaluation between, at and outside the keys, then the ordering of keys added out of
 * order, and last the JSON parser that builds the same curves and must refuse malformed input.
 */
#include <gtest/gtest.h>

#include "core/foundation/Curve.h"
#include "core/scene/SceneLoader.h"

namespace cs {
namespace {

TEST(AnimationCurve, HermiteBetweenKeysAndClampedOutside) {
    const AnimationCurve line = AnimationCurve::linear(0, 0, 2, 10);
    EXPECT_FLOAT_EQ(line.evaluate(1), 5);
    EXPECT_FLOAT_EQ(line.evaluate(-5), 0);
    EXPECT_FLOAT_EQ(line.evaluate(99), 10);

    // Flat tangents: an ease in and out, symmetric about the middle.
    const AnimationCurve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
    EXPECT_NEAR(ease.evaluate(0.25f), 1 - ease.evaluate(0.75f), 1e-6);
    // The cubic gives 3(0.01) - 2(0.001) = 0.028 here, well under the straight line's 0.1.
    EXPECT_LT(ease.evaluate(0.1f), 0.1f);

    // Tangents in value per time unit, scaled by the span between keys.
    const AnimationCurve steep({{0, 0, 0, 4}, {2, 0, 4, 0}});
    // The outgoing slope 4 times the span 2 gives 8 per unit of normalised time; at 0.01 / 2 =
    // 0.005 that is about 0.04. Without the scaling the result would be near 0.02.
    EXPECT_NEAR(steep.evaluate(0.01f), 0.04f, 2e-3);

    EXPECT_FLOAT_EQ(AnimationCurve().evaluate(3), 0);
    EXPECT_FLOAT_EQ(AnimationCurve({{1, 7, 0, 0}}).evaluate(0), 7);
}

TEST(AnimationCurve, KeysAreKeptSorted) {
    AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}});
    c.addKey({1, 10, 0, 0});
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[1].time, 1);
    EXPECT_FLOAT_EQ(c.evaluate(1), 10);
}

TEST(AnimationCurve, LoadsFromJsonAndRejectsBadKeys) {
    auto c = parseCurve(R"([[0, 1], {"time": 1, "value": 3, "inTangent": 0, "outTangent": 0}])");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->length(), 2);
    EXPECT_FLOAT_EQ(c->evaluate(1), 3);

    std::string error;
    EXPECT_FALSE(parseCurve(R"([[0, 1, 2]])", &error));
    EXPECT_NE(error.find("expected"), std::string::npos) << error;
    EXPECT_FALSE(parseCurve(R"([{"time": 0, "val": 1}])", &error));
    EXPECT_FALSE(parseCurve(R"({"keys": []})", &error));
    // 1e999 is valid JSON syntax but too large for a double.
    EXPECT_FALSE(parseCurve("[[0, 1e999]]", &error));
}

}  // namespace
}  // namespace cs
