// The wheel model on the four-wheel test car, with no game code: each test builds a small world,
// sets the wheels' inputs every physics step and checks the outcome against what the tyre and
// suspension settings imply.

#include <cmath>
#include <cstring>

#include "core/foundation/Quat.h"
#include "core/physics/internal/BrakeLock.h"
#include "PhysicsTestSupport.h"

namespace cs::test {
namespace {

constexpr float kG = 9.81f;
constexpr float kMass = 1350.0f;
constexpr float kRadius = 0.34f;
constexpr float kWheelInertia = 0.5f * 20.0f * kRadius * kRadius;  // kg·m²

std::string ground(const Vec3& rotation = {}) {
    // A 2 km plate whose top face passes through the origin.
    const Quat q = Quat::euler(rotation);
    const Vec3 c = q * Vec3{0, -0.5f, 0};
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  R"({ "name": "Ground", "position": [%.9g, %.9g, %.9g], "rotation": [%.9g, %.9g, %.9g],
                       "components": [ { "type": "BoxCollider", "size": [2000, 1, 2000] } ] })",
                  c.x, c.y, c.z, rotation.x, rotation.y, rotation.z);
    return buf;
}

bool finite(const Vec3& v) { return v.isFinite(); }

class WheelTest : public PhysicsTest {
protected:
    TestCar spawn(const Vec3& groundRotation = {}, const Vec3& carRotation = {}, float lift = 0.01f) {
        const Quat slope = Quat::euler(groundRotation);
        const Quat carRot = slope * Quat::euler(carRotation);
        const Vec3 pos = slope * Vec3{0, kCarRestHeight + lift, 0};
        load(ground(groundRotation) + ", " + testCarJson("Car", pos, carRot.eulerAngles()));
        return car("Car");
    }
    /// Steps until `seconds` have passed, calling `each` before every step.
    template <class F>
    void drive(float seconds, F&& each) {
        const int n = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < n; ++i) {
            each(i);
            step();
        }
    }
    static WheelHit hitOf(const WheelCollider& w) {
        WheelHit h;
        w.GetGroundHit(h);
        return h;
    }
};

TEST_F(WheelTest, RestsOnFlatGroundAtItsRideHeightWithoutCreeping) {
    TestCar c = spawn();
    drive(1.5f, [](int) {});
    const Vec3 start = c.root->transform().position();
    float maxSpeed = 0;
    drive(1.0f, [&](int) { maxSpeed = std::max(maxSpeed, c.speed()); });
    EXPECT_LT(maxSpeed, 0.01f);
    EXPECT_LT(Vec3::distance(start, c.root->transform().position()), 0.005f);
    float sprung = 0;
    for (WheelCollider* w : c.wheels) {
        SCOPED_TRACE(w->object().name());
        const WheelHit h = hitOf(*w);
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), 0.125f, 0.005f);
        EXPECT_NEAR(h.force, w->sprungMass() * kG, 0.02f * w->sprungMass() * kG);
        EXPECT_LT(std::fabs(h.forwardSlip), 0.01f);
        EXPECT_LT(std::fabs(h.sidewaysSlip), 0.01f);
        EXPECT_NEAR(h.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(h.point.y, 0.0f, 1e-3f);
        sprung += w->sprungMass();
        // The pose: the top of the travel lowered by the uncompressed travel, the wheel centre one
        // radius above the ground.
        Vec3 p;
        Quat q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, kRadius, 0.006f);
        EXPECT_EQ(w->attachedRigidbody(), c.body);
    }
    EXPECT_NEAR(sprung, kMass, 0.01f);

    // Steering turns the pose about the body's up axis.
    c.wheels[0]->steerAngle = 30.0f;
    Vec3 p;
    Quat q;
    c.wheels[0]->GetWorldPose(p, q);
    const Vec3 f = q * Vec3::forward();
    EXPECT_NEAR(f.x, std::sin(30.0f * kDeg2Rad), 1e-3f);
    EXPECT_NEAR(f.z, std::cos(30.0f * kDeg2Rad), 1e-3f);
}

TEST_F(WheelTest, ShiftedCentreOfMassLoadsTheNearerAxleAndStaysLevel) {
    TestCar c = spawn();
    c.body->setCenterOfMass({0, -0.05f, 0.4f});
    drive(2.0f, [](int) {});
    const float front = c.wheels[0]->sprungMass(), rear = c.wheels[2]->sprungMass();
    // Moments about the centre of mass: 2·front·(1.3 − 0.4) = 2·rear·(1.3 + 0.4).
    EXPECT_NEAR(2 * front + 2 * rear, kMass, 0.01f);
    EXPECT_NEAR(front * 0.9f, rear * 1.7f, 1.0f);
    for (WheelCollider* w : c.wheels) EXPECT_NEAR(w->compression(), 0.125f, 0.005f) << w->object().name();
    EXPECT_LT(c.speed(), 0.01f);
    // The object did not jump when the centre of mass moved under it.
    EXPECT_NEAR(c.root->transform().position().z, 0.0f, 0.005f);
}

TEST_F(WheelTest, BrakedOnATenDegreeSlopeHoldsInEveryHeadingAndRollsWhenReleased) {
    struct Case {
        const char* name;
        float heading;
        bool rolls;
    };
    const Case cases[] = {{"facing down", 0, true}, {"facing up", 180, true}, {"across, left", 90, false}, {"across, right", 270, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCar c = spawn({10, 0, 0}, {0, k.heading, 0});
        c.setBrake(1500);
        drive(1.0f, [](int) {});
        const Vec3 start = c.root->transform().position();
        drive(10.0f, [](int) {});
        EXPECT_LT(Vec3::distance(start, c.root->transform().position()), 0.02f);
        for (WheelCollider* w : c.wheels) EXPECT_LT(std::fabs(hitOf(*w).sidewaysSlip), 0.01f);
        if (k.rolls) {
            c.setBrake(0);
            drive(2.0f, [](int) {});
            // Free rolling down 10°: a = g·sin10°·M / (M + 4·I/r²), about 1.6 m/s².
            EXPECT_GT(Vec3::distance(start, c.root->transform().position()), 2.0f);
        }
    }
}

TEST_F(WheelTest, FullThrottleFollowsTheTorqueCurveWithoutWheelSpin) {
    TestCar c = spawn();
    drive(1.0f, [](int) {});
    constexpr float kTorque = 400.0f;  // N·m per rear wheel, well inside the rear tyres' grip
    // (M + 4·I/r²)·dv/dt = 2·T/r − 4·c_w·v/r²: the drive, less the wheels' rolling resistance.
    const float inertiaMass = kMass + 4 * kWheelInertia / (kRadius * kRadius);
    float expected = 0;
    float maxRearSlip = 0;
    c.setMotor(0, kTorque);
    drive(4.0f, [&](int i) {
        if (i > 0)
            for (int s = 0; s < 4; ++s)
                expected += 0.005f * (2 * kTorque / kRadius - 4 * 0.25f * expected / (kRadius * kRadius)) / inertiaMass;
        if (i > 5) maxRearSlip = std::max({maxRearSlip, std::fabs(hitOf(*c.wheels[2]).forwardSlip), std::fabs(hitOf(*c.wheels[3]).forwardSlip)});
        if (i % 50 == 49) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(c.forwardSpeed(), expected, 0.03f * expected + 0.05f);
        }
    });
    for (int s = 0; s < 4; ++s) expected += 0.005f * (2 * kTorque / kRadius - 4 * 0.25f * expected / (kRadius * kRadius)) / inertiaMass;
    EXPECT_NEAR(c.forwardSpeed(), expected, 0.03f * expected);
    EXPECT_LT(maxRearSlip, 0.2f);
    EXPECT_LT(std::fabs(c.root->transform().position().x), 0.05f);  // straight on
}

TEST_F(WheelTest, ExcessTorqueFromStandstillSpinsTheDrivenWheels) {
    TestCar c = spawn();
    drive(1.0f, [](int) {});
    c.setMotor(0, 4000);
    drive(0.2f, [](int) {});
    EXPECT_GE(hitOf(*c.wheels[2]).forwardSlip, 0.9f);
    EXPECT_GE(hitOf(*c.wheels[3]).forwardSlip, 0.9f);
    EXPECT_LT(std::fabs(hitOf(*c.wheels[0]).forwardSlip), 0.2f);
    // The spinning tyres still push, at no more than their grip allows.
    EXPECT_GT(c.forwardSpeed(), 0.2f);
    EXPECT_LT(c.forwardSpeed(), 1.2f * kG * 0.2f);
}

TEST_F(WheelTest, BrakingFrom100KmhStopsWithinTheDistanceItsFrictionImplies) {
    TestCar c = spawn();
    drive(1.0f, [](int) {});
    c.body->setVelocity(c.root->transform().forward() * (100.0f / 3.6f));
    drive(0.5f, [](int) {});  // the wheels pick up the road speed
    const float v0 = c.forwardSpeed();
    const Vec3 start = c.root->transform().position();
    c.setBrake(5000);  // locks every wheel: the tyres slide at their asymptote
    bool stopped = false;
    float minSlip = 0;
    drive(8.0f, [&](int) {
        if (!stopped && c.speed() < 0.05f) stopped = true;
        if (c.speed() > 5) minSlip = std::min(minSlip, hitOf(*c.wheels[0]).forwardSlip);
    });
    ASSERT_TRUE(stopped);
    const float distance = Vec3::distance(start, c.root->transform().position());
    // Locked wheels slide at asymptoteValue × stiffness: 0.5 × 1.2 in front, 0.5 × 1.1 behind.
    const float shortest = v0 * v0 / (2 * 0.6f * kG), longest = v0 * v0 / (2 * 0.55f * kG);
    EXPECT_GT(distance, 0.97f * shortest);
    EXPECT_LT(distance, 1.03f * longest);
    EXPECT_LE(minSlip, -0.9f);
    EXPECT_LT(c.speed(), 0.01f);
}

TEST_F(WheelTest, CuttingRearGripInATurnMakesItOversteer) {
    // A steady turn at 20 m/s (about 6 m/s² of lateral acceleration, rear slip angle well under the
    // 0.2 rad peak of the curve), then the rear tyres lose most
    // of their sideways grip, as the drift assistance does.
    auto run = [&](bool cutGrip, float& maxRearSlip, float& maxYawGain) {
        TestCar c = spawn();
        drive(1.0f, [](int) {});
        c.body->setVelocity(c.root->transform().forward() * 20.0f);
        c.setSteer(2.0f);
        auto hold = [&](int) { c.setMotor(0, std::clamp((20.0f - c.forwardSpeed()) * 2000.0f, 0.0f, 1500.0f)); };
        drive(2.5f, hold);
        const float steadyYaw = std::fabs(c.body->angularVelocity().y);
        EXPECT_GT(steadyYaw, 0.2f);
        EXPECT_LT(std::fabs(hitOf(*c.wheels[2]).sidewaysSlip), 0.1f);
        if (cutGrip) {
            WheelFrictionCurve curve = c.wheels[2]->sidewaysFriction;
            curve.extremumValue = 0.4f;
            curve.asymptoteValue = 0.35f;
            c.wheels[2]->sidewaysFriction = curve;
            c.wheels[3]->sidewaysFriction = curve;
        }
        maxRearSlip = 0;
        maxYawGain = 0;
        drive(1.5f, [&](int i) {
            hold(i);
            maxRearSlip = std::max({maxRearSlip, std::fabs(hitOf(*c.wheels[2]).sidewaysSlip), std::fabs(hitOf(*c.wheels[3]).sidewaysSlip)});
            maxYawGain = std::max(maxYawGain, std::fabs(c.body->angularVelocity().y) / steadyYaw);
        });
    };
    float slip = 0, gain = 0;
    run(false, slip, gain);
    EXPECT_LT(slip, 0.1f);
    EXPECT_LT(gain, 1.1f);
    run(true, slip, gain);
    EXPECT_GT(slip, 0.5f);
    EXPECT_GT(gain, 1.2f);
}

TEST_F(WheelTest, ASpinningWheelGivesUpSidewaysGripOnlyWhereItIsToldTo) {
    // The car rolls at 5 m/s and is pushed sideways at 3 m/s; the rear tyres either roll or spin
    // under 4,000 N·m. The sideways speed of the rear axle left after 0.3 s shows their grip.
    struct Case {
        const char* name;
        float loss;
        float rearTorque;
        bool slides;
    };
    const Case cases[] = {
        {"independent grip, spinning", 0, 4000, false},
        {"grip loss, rolling", 0.95f, 0, false},
        {"grip loss, spinning", 0.95f, 4000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCar c = spawn();
        drive(1.0f, [](int) {});
        for (int i = 2; i < 4; ++i) c.wheels[static_cast<size_t>(i)]->spinGripLoss = k.loss;
        const Vec3 forward = c.root->transform().forward(), right = c.root->transform().right();
        c.body->setVelocity(forward * 5.0f + right * 3.0f);
        c.setMotor(0, k.rearTorque);
        drive(0.3f, [](int) {});
        const Vec3 rearAxle = c.root->transform().transformPoint({0, 0, -1.3f});
        const float sideways = std::fabs(Vec3::dot(c.body->pointVelocity(rearAxle), c.root->transform().right()));
        if (k.rearTorque > 0) {
            EXPECT_GE(hitOf(*c.wheels[2]).forwardSlip, 0.9f) << "the rear tyres spin";
        }
        if (k.slides) {
            EXPECT_GT(sideways, 1.0f) << "the rear slides on";
        } else {
            EXPECT_LT(sideways, 0.5f) << "the rear holds";
        }
        EXPECT_TRUE(finite(c.body->velocity()));
    }
}

TEST_F(WheelTest, ADropOfOneMetreSettlesAtRideHeightWithoutBottomingTheBody) {
    TestCar c = spawn({}, {}, 1.0f);
    int touching = 0;
    drive(1.5f, [&](int) { touching = std::max(touching, world().stats().touchingPairs); });
    EXPECT_LT(c.speed(), 0.02f);
    for (WheelCollider* w : c.wheels) EXPECT_NEAR(w->compression(), 0.125f, 0.005f) << w->object().name();
    // The body's underside (0.1 m below the wheels' mounts) never reached the ground.
    EXPECT_EQ(touching, 0);
}

TEST_F(WheelTest, TheGamesVelocityEditsDoNotReadAsWheelSpin) {
    // The drift assistance scales the body's velocity and turns it with the body every step.
    TestCar c = spawn();
    drive(1.0f, [](int) {});
    c.body->setVelocity(c.root->transform().forward() * 20.0f);
    drive(0.5f, [](int) {});
    float worst = 0;
    drive(1.5f, [&](int) {
        c.body->setVelocity(Quat::angleAxis(2.0f, Vec3::up()) * c.body->velocity() * 0.98f);
        for (WheelCollider* w : c.wheels) worst = std::max(worst, std::fabs(hitOf(*w).forwardSlip));
    });
    EXPECT_LT(worst, 0.9f);
}

TEST_F(WheelTest, FourAndEightSubStepsAgree) {
    // What the default of four sub-steps must hold up against: the same runs at twice the rate.
    auto run = [&](int subSteps, float& speed, float& stop) {
        TestCar c = spawn();
        world().setSubSteps(subSteps);
        drive(1.0f, [](int) {});
        c.setMotor(0, 600);
        drive(3.0f, [](int) {});
        speed = c.forwardSpeed();
        c.setMotor(0, 0);
        c.setBrake(5000);
        const Vec3 start = c.root->transform().position();
        drive(2.5f, [](int) {});
        stop = Vec3::distance(start, c.root->transform().position());
    };
    float speed4, stop4, speed8, stop8;
    run(4, speed4, stop4);
    run(8, speed8, stop8);
    EXPECT_NEAR(speed4, speed8, 0.01f * speed8);
    EXPECT_NEAR(stop4, stop8, 0.03f * stop8);
}

TEST_F(WheelTest, NoNaNAtZeroSpeedUpsideDownOrAirborne) {
    struct Case {
        const char* name;
        Vec3 rotation;
        float lift;
        bool grounded;
    };
    const Case cases[] = {{"at rest, no input", {}, 0.0f, true}, {"upside down", {0, 0, 180}, 1.5f, false}, {"airborne", {}, 100.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestCar c = spawn({}, k.rotation, k.lift);
        bool allFinite = true;
        drive(2.0f, [&](int i) {
            // Full inputs on the airborne and upturned car: spin, brake and steer with nothing below.
            if (!k.grounded) {
                c.setMotor(500, 500);
                c.setBrake(i % 20 < 10 ? 0.0f : 100.0f);
                c.setSteer(30);
            }
            for (WheelCollider* w : c.wheels) {
                WheelHit h;
                w->GetGroundHit(h);
                Vec3 p;
                Quat q;
                w->GetWorldPose(p, q);
                allFinite = allFinite && finite(h.point) && finite(h.normal) && finite(h.forwardDir) && std::isfinite(h.forwardSlip) &&
                            std::isfinite(h.sidewaysSlip) && std::isfinite(h.force) && finite(p) && q.isFinite() && std::isfinite(w->rpm());
            }
            allFinite = allFinite && finite(c.body->velocity()) && finite(c.body->angularVelocity()) && finite(c.root->transform().position());
        });
        EXPECT_TRUE(allFinite);
        for (WheelCollider* w : c.wheels) {
            WheelHit h;
            EXPECT_EQ(w->GetGroundHit(h), k.grounded);
            if (!k.grounded) {
                EXPECT_EQ(h.normal.sqrMagnitude(), 0.0f);
            }
        }
    }
}

TEST_F(WheelTest, SameInputsGiveTheSameStateBitForBit) {
    auto run = [&](std::vector<float>& out) {
        TestCar c = spawn({2, 0, 1});
        drive(4.0f, [&](int i) {
            c.setMotor(0, i < 100 ? 900.0f : 0.0f);
            c.setSteer(std::sin(i * 0.05f) * 20.0f);
            c.setBrake(i > 150 ? 400.0f : 0.0f);
        });
        const Vec3 p = c.root->transform().position(), v = c.body->velocity(), w = c.body->angularVelocity();
        const Quat q = c.root->transform().rotation();
        out = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z};
        for (WheelCollider* wc : c.wheels) out.push_back(wc->rpm()), out.push_back(wc->compression());
    };
    std::vector<float> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_GT(std::fabs(a[2]), 1.0f);  // the car did go somewhere
}


// The brake's decision for one sub-step, on a wheel of 20 kg and 0.34 m (inertia 1.156 kg·m²)
// with a brake of 400 N·m over 0.005 s (2 N·m·s).
TEST(BrakeLock, TheBrakeLocksOnlyWhatItCanHoldAgainstTheTyre) {
    constexpr float kInertia = kWheelInertia, kBrake = 2.0f, kWx = 0.01f;
    struct Case {
        const char* name;
        float omega, vx, boundX, brake;
        bool locked;
        float omegaAfter, lockLo, lockHi;
    };
    const Case cases[] = {
        // No brake: nothing is decided, the wheel turns on.
        {"no brake", 10, 3.4f, 20, 0, false, 10, 0, 0},
        // A standing wheel on a standing car: held, the tyre may push up to what the brake reacts.
        {"standing", 0, 0, 20, kBrake, true, 0, -kBrake / kRadius, kBrake / kRadius},
        // Rolling slowly on a slippery surface: the tyre cannot take much, so the brake holds it;
        // the interval is cut to what the tyre can give.
        {"slow roll, low grip", 1, 0.34f, 2, kBrake, true, 0, -2, 2},
        // Fast on good grip: the tyre would spin the wheel on, the brake slips at its full torque.
        {"fast roll, good grip", 10, 3.4f, 20, kBrake, false, 10 - kBrake / kInertia, 0, 0},
        // Rolling backwards: the slipping brake slows the spin toward zero from the other side.
        {"reversing", -10, -3.4f, 20, kBrake, false, -10 + kBrake / kInertia, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wheel::BrakeDecision d = wheel::decideBrake(kInertia, kRadius, c.omega, c.vx, kWx, c.boundX, c.brake);
        EXPECT_EQ(d.locked, c.locked);
        EXPECT_NEAR(d.omega, c.omegaAfter, 1e-5f);
        if (c.locked) {
            EXPECT_NEAR(d.lockLo, c.lockLo, 1e-4f);
            EXPECT_NEAR(d.lockHi, c.lockHi, 1e-4f);
            EXPECT_LE(d.lockLo, d.lockHi);
        }
    }
}

}  // namespace
}  // namespace cs::test
