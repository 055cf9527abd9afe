/*
 * Pins down the conventions of the vector, quaternion and scalar maths: handedness, rotation
 * order, angle ranges and the results for degenerate input. Rotations are mostly compared by what
 * they do to vectors, since different angles or quaternion signs can describe the same rotation.
 * The scalar helpers are checked with exact small cases, and smoothing is run as a loop at several
 * frame rates.
 */
#include <gtest/gtest.h>

#include "core/foundation/Mathf.h"
#include "core/foundation/Quat.h"

namespace cs {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Quat, YawTurnsForwardTowardsRightInTheLeftHandedFrame) {
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    // Positive pitch tips the nose down (forward towards -Y); positive roll raises the right side
    // (+X turns towards +Y).
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
    expectNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
    // cross(up, forward) is right.
    expectNear(Vec3::cross(Vec3::up(), Vec3::forward()), Vec3::right());
}

TEST(Quat, EulerComposesYawPitchRollWithRollFirst) {
    const Quat q = Quat::euler(30, 50, 70);
    // The rightmost factor acts on the vector first, so this applies roll, then pitch, then yaw.
    // The three angles differ, so any other order would move v elsewhere.
    const Quat manual = Quat::angleAxis(50, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) * Quat::angleAxis(70, Vec3::forward());
    const Vec3 v{0.3f, -0.2f, 0.9f};
    expectNear(q * v, manual * v);
}

TEST(Quat, EulerAnglesReadBackInZeroTo360AndRebuildTheRotation) {
    struct Case { const char* name; Vec3 euler; };
    const Case cases[] = {
        {"plain", {10, 20, 30}},
        {"negative", {-10, -20, -30}},
        {"big yaw", {0, 725, 0}},
        {"upside down", {0, 0, 180}},
        {"straight down", {90, 40, 0}},
        {"straight up", {-90, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The angles read back need not equal those put in: yaw 725 comes back as 5, and at pitch
        // 90 or -90 yaw and roll turn about the same line, so many pairs fit. Only the range and
        // the rebuilt rotation are compared.
        const Quat q = Quat::euler(c.euler);
        const Vec3 e = q.eulerAngles();
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        const Quat back = Quat::euler(e);
        for (const Vec3& v : {Vec3::forward(), Vec3::up(), Vec3::right()}) expectNear(back * v, q * v, 2e-3f);
    }
}

TEST(Quat, LookRotationFromToAndSlerp) {
    const Vec3 dir = Vec3{1, 1, 1}.normalized();
    expectNear(Quat::lookRotation(dir) * Vec3::forward(), dir);
    EXPECT_GT((Quat::lookRotation(dir) * Vec3::up()).y, 0.0f);
    // Forward parallel to up must still give a valid rotation.
    expectNear(Quat::lookRotation(Vec3::up()) * Vec3::forward(), Vec3::up());
    // Opposite vectors have a zero cross product, so it gives no rotation axis and the half turn
    // needs one chosen another way.
    expectNear(Quat::fromToRotation(Vec3::forward(), Vec3::back()) * Vec3::forward(), Vec3::back());
    const Quat half = Quat::slerp(Quat::identity(), Quat::euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(half.eulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 90, 0)), 90.0f, 1e-3f);
}

TEST(Mathf, AngleHelpers) {
    EXPECT_FLOAT_EQ(mathf::deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(mathf::deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(mathf::deltaAngle(0, 180), 180);
    // Differences wrap by whole turns into a range that keeps +180: 540 - 360 = 180, and -190 +
    // 360 = 170.
    EXPECT_FLOAT_EQ(mathf::deltaAngle(0, 540), 180);
    EXPECT_FLOAT_EQ(mathf::deltaAngle(0, -190), 170);
    EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(mathf::moveTowards(9, 10, 3), 10);
    // The short way from 350 to 10 is +20 through zero, so a step of 5 goes up to 355.
    EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(350, 10, 5), 355);
    // Adding 360 to a tiny negative angle can round up to 360 in float, which would break the
    // half-open range.
    EXPECT_FLOAT_EQ(mathf::wrapAngle360(-0.0001f) < 360.0f, true);
    EXPECT_FLOAT_EQ(mathf::clamp01(-2), 0);
    EXPECT_FLOAT_EQ(mathf::clamp01(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(mathf::clamp01(7), 1);
    // Equal ends leave a zero span to divide by, and the result is defined as 0.
    EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 2, 5), 0);
}

TEST(Mathf, SmoothDampSettlesWithoutOvershootAtAnyFrameRate) {
    for (float dt : {1.0f / 120, 1.0f / 30, 0.2f}) {
        SCOPED_TRACE(dt);
        float x = 0, v = 0;
        float maxSeen = 0;
        for (float t = 0; t < 3.0f; t += dt) {
            // The call updates v, and the next step needs that speed, so v must live outside the
            // loop.
            x = mathf::smoothDamp(x, 10, v, 0.3f, dt);
            maxSeen = std::max(maxSeen, x);
        }
        EXPECT_LE(maxSeen, 10.0f);
        EXPECT_NEAR(x, 10.0f, 0.01f);
    }
    // A zero frame delta changes nothing (and divides by nothing).
    float v = 1;
    EXPECT_FLOAT_EQ(mathf::smoothDamp(3, 10, v, 0.3f, 0.0f), 3);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(Vec3, AnglesProjectionAndNormalisingZero) {
    EXPECT_NEAR(Vec3::angle(Vec3::forward(), Vec3::right()), 90, 1e-4);
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-4);
    EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90, 1e-4);
    expectNear(Vec3::projectOnPlane({1, 2, 3}, Vec3::up()), {1, 0, 3});
    // A zero vector has no direction: normalising it gives zero and its angle to anything is 0,
    // not NaN.
    EXPECT_EQ(Vec3{}.normalized(), Vec3{});
    EXPECT_EQ(Vec3::angle(Vec3{}, Vec3::up()), 0.0f);
}

}  // namespace
}  // namespace cs
