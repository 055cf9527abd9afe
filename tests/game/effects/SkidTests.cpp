// Skid marks, tyre smoke and the drift reward: the step rules on their own, then a real car
// sliding on the shipped template.

#include <cmath>
#include <string>
#include <vector>

#include "core/foundation/Format.h"
#include "core/render/ParticleSystem.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "effects/SkidTrail.h"
#include "effects/Skidmark.h"
#include "effects/SmokeTrail.h"
#include "flow/GameManager.h"
#include "game/vehicle/DriveScene.h"
#include "level/Game.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// Seven tests feed a lone Skidmark hand-made inputs, so slip, speed and ground contact are exact;
// the last three drive the shipped car through the engine and read the mark, smoke and labels it
// leaves. Inputs start from sliding() and a test then overrides the fields it is about.
class SkidTest : public DriveScene {
protected:
    /// A lone Skidmark (no car), stepped by hand.
    Skidmark& lone() {
        // Called again inside one test, this loads the scene again, so the next case starts on a
        // mark with no slide behind it; the tests then use just the newest reference.
        load(R"({"scene": "Test", "objects": [{"name": "Skid", "components": [{"type": "Skidmark"}]}]})");
        frames(1);
        return *scene().find("Skid")->getComponent<Skidmark>();
    }
    /// Steps of 0.02 s with one input; returns the last outcome and sums money and the largest
    /// multiplier shown.
    SkidOutcome run(Skidmark& skid, SkidInput in, float seconds, int* money = nullptr, int* shown = nullptr) {
        SkidOutcome out;
        // Rounded, since the division rarely comes out whole: 25/7 - 0.1 = 3.471 s over 0.02 s is
        // 173.57, which runs 174 steps.
        const int steps = static_cast<int>(std::lround(seconds / in.dt));
        for (int i = 0; i < steps; ++i) {
            // The clock moves on before the step and lives in the fixture, so two run() calls in a
            // row are one unbroken slide to the mark. The input is a copy, and the caller's `now`
            // stays as it was.
            clock_ += in.dt;
            in.now = clock_;
            out = skid.advance(in);
            // Both totals add to what the caller passes in, so the same variables can follow a
            // slide through several calls.
            if (money) *money += out.money;
            if (shown && out.multiplier > *shown) *shown = out.multiplier;
        }
        return out;
    }
    // A slide that can earn: wheels down, 40 mph, well above the 15 mph below which the multiplier
    // drains, and control type 2, the buttons, whose slip threshold is higher than that of tilt.
    static SkidInput sliding(float sideways, float forward = 0, float mph = 40) {
        SkidInput in;
        in.grounded = in.rearDown = true;
        in.sideways = sideways;
        in.forward = forward;
        in.speedMph = mph;
        in.controlType = 2;
        return in;
    }
    // A hidden label and an empty one both read as "", so a test can compare one string without
    // asking about visibility first.
    std::string feedback() { return active("Canvas/FeedbackText") ? textOf("Canvas/FeedbackText") : ""; }
    // Time handed to the marks as `now`. It just grows within a test, also from one lone mark to
    // the next, so no mark sees time run backwards.
    float clock_ = 100;
};

TEST_F(SkidTest, MarkAlphaFollowsTheSlipWithinItsBoundsAndTheThresholdFollowsTheControls) {
    struct Case {
        const char* name;
        int controlType;
        float sideways, forward, alpha;
    };
    // The middle values fit a fifth of the slip: 0.5 gives 0.1 and 0.95 of wheel spin gives 0.19.
    // A slip of 0.06 would give 0.012 and is lifted to the floor of 0.05; 1.0 of each would add up
    // to 0.4 and is cut to 0.3. The two 0.02 cases differ in the control type alone.
    for (const Case& c : {Case{"tilt: 0.02 already marks", 1, 0.02f, 0, 0.05f},
                          Case{"buttons: 0.02 is grip", 2, 0.02f, 0, 0},
                          Case{"buttons: 0.06 marks", 2, 0.06f, 0, 0.05f},
                          Case{"half a radian", 2, 0.5f, 0, 0.1f},
                          Case{"wheel spin alone", 2, 0, 0.95f, 0.19f},
                          Case{"slip and spin, capped", 2, 1.0f, 1.0f, 0.3f}}) {
        SCOPED_TRACE(c.name);
        Skidmark& skid = lone();
        SkidInput in = sliding(c.sideways, c.forward);
        in.controlType = c.controlType;
        // Read after 150 steps, so the check is on the alpha the mark settles at and not on how it
        // gets there.
        const SkidOutcome out = run(skid, in, 3.0f);
        EXPECT_NEAR(out.markAlpha, c.alpha, 1e-3f);
        EXPECT_EQ(out.startSmoke, c.alpha > 0);
    }
}

TEST_F(SkidTest, RearWheelInTheAirWipesTheMarkAtOnceAndItComesBackWhenSlidingAgain) {
    Skidmark& skid = lone();
    EXPECT_GT(run(skid, sliding(1.0f, 1.0f), 1.0f).markAlpha, 0.2f);
    // Still a full radian of slip, so the wipe can come from nothing but the missing ground
    // contact.
    SkidInput air = sliding(1.0f);
    air.grounded = false;
    // 0.02 s is one step: the mark has no time to fade, in contrast to the gripping case below.
    const SkidOutcome up = run(skid, air, 0.02f);
    EXPECT_EQ(up.markAlpha, 0.0f);
    EXPECT_TRUE(up.clearMark);
    EXPECT_GT(run(skid, sliding(1.0f, 1.0f), 0.5f).markAlpha, 0.2f);

    // Gripping again, the mark fades for about a second before it is wiped.
    SkidOutcome grip = run(skid, sliding(0), 0.5f);
    EXPECT_GT(grip.markAlpha, 0.05f);
    EXPECT_FALSE(grip.clearMark);
    // 30 more steps after the 25 above make 1.1 s of unbroken grip, just past the second the fade
    // takes.
    grip = run(skid, sliding(0), 0.6f);
    EXPECT_TRUE(grip.clearMark);
}

TEST_F(SkidTest, SmokeBuildsToItsCapWhileSlidingAndDiesWithinSevenPerSecond) {
    Skidmark& player = lone();
    EXPECT_FLOAT_EQ(run(player, sliding(1.0f, 1.0f), 3.0f).smokeRate, 25.0f);
    // Emptying 25 at 7 per second takes 3.57 s. The 174 steps here last 3.48 s and leave about
    // 0.64; the six steps after them would take 0.84, so the exact zero also shows that the rate
    // stops there and does not go negative.
    SkidOutcome out = run(player, sliding(0), 25.0f / 7.0f - 0.1f);
    EXPECT_GT(out.smokeRate, 0.0f);
    out = run(player, sliding(0), 0.12f);
    EXPECT_EQ(out.smokeRate, 0.0f);

    // An opponent's smoke loses 5 % a step, so it settles at 0.57 / 0.05, well below the cap.
    Skidmark& opponent = lone();
    SkidInput ai = sliding(1.0f, 1.0f);
    ai.aiCar = true;
    // Over 150 steps the distance to the settled rate shrinks to 0.95^150, about 0.0005 of what it
    // was, so 3 s is ample for a tolerance of 0.1.
    const float aiRate = run(opponent, ai, 3.0f).smokeRate;
    EXPECT_NEAR(aiRate, 11.4f, 0.1f);
}

TEST_F(SkidTest, DriftPaysEveryTenthOfASecondByTheSlipAndNeverTheOpponentOrAGentleSlip) {
    struct Case {
        const char* name;
        float sideways;
        bool ai;
        int perTick;
    };
    for (const Case& c : {Case{"0.7 rad: 2 units", 0.7f, false, 2}, Case{"1.2 rad: 3 units", 1.2f, false, 3},
                          Case{"0.3 rad: less than a unit", 0.3f, false, 0}, Case{"0.1 rad", 0.1f, false, 0},
                          Case{"opponent", 1.2f, true, 0}}) {
        SCOPED_TRACE(c.name);
        Skidmark& skid = lone();
        SkidInput in = sliding(c.sideways);
        in.aiCar = c.ai;
        int ticks = 0, money = 0;
        for (int i = 0; i < 50; ++i) {  // 1 s
            clock_ += in.dt;
            in.now = clock_;
            const SkidOutcome out = skid.advance(in);
            // Ticks are counted apart from the money because a tick may pay nothing, as the 0.3
            // rad case does.
            if (out.refreshMoney) ++ticks;
            money += out.money;
        }
        // Measured against the ticks really seen, so the sum holds whether 8, 9 or 10 of them fall
        // in the second: nine ticks at 0.7 rad make 18.
        EXPECT_EQ(money, c.perTick * ticks) << "multiplier 1 in the first second";
        // The opponent and the gentle slip must not tick at all. The 0.3 rad slide takes the other
        // branch: it ticks like the larger ones, though each tick is worth 0.
        if (c.ai || c.sideways <= 0.1f) EXPECT_EQ(ticks, 0);
        else EXPECT_NEAR(ticks, 9, 1) << "a tick at most every 0.1 s, on 0.02 s steps";
    }
}

TEST_F(SkidTest, MultiplierClimbsEveryFiveSecondsShowsXFiveOnceThenStartsOver) {
    Skidmark& skid = lone();
    int money = 0, shown = 0;
    // 4.9 s stops just short of the first climb at 5 s and the next 0.2 s crosses it, which pins
    // the moment to that gap.
    run(skid, sliding(0.7f), 4.9f, &money, &shown);
    EXPECT_EQ(shown, 0) << "X1 is not shown";
    run(skid, sliding(0.7f), 0.2f, &money, &shown);
    EXPECT_EQ(shown, 2);
    // The skid time is the multiplier's running value and not seconds: it starts at 1 and gains
    // about 1 in 5 s, so it reads 2 after 5.1 s.
    EXPECT_NEAR(skid.getSkidTime(), 2.0f, 0.05f);

    // On to X5: shown once, paid at ×5, then back to 1.
    int fives = 0;
    SkidInput in = sliding(0.7f);
    // 16 s on top of the 5.1 s already slid reach 21.1 s. X5 is due at about 20 s, and the new
    // count from 1 has no time to climb again.
    for (int i = 0; i < 16 * 50; ++i) {
        clock_ += in.dt;
        in.now = clock_;
        const SkidOutcome out = skid.advance(in);
        if (out.multiplier == 5) {
            ++fives;
            // Two units at 0.7 rad, times 5. The skid time read after this same step is already
            // back at 1, so the payment uses the multiplier from before the reset.
            EXPECT_EQ(out.money, 10);
            EXPECT_LT(skid.getSkidTime(), 1.01f);
        }
    }
    EXPECT_EQ(fives, 1);
}

TEST_F(SkidTest, HandBrakeHurriesTheMultiplierWhileSlowDrivingAndGripResetIt) {
    {
        Skidmark& skid = lone();
        SkidInput in = sliding(0.7f);
        in.handBrake = true;
        int shown = 0;
        // Starting from 1, five ticks of 0.2 already reach 2, and about nine ticks fit in the
        // second.
        run(skid, in, 1.0f, nullptr, &shown);
        EXPECT_GE(shown, 2) << "0.2 more at every tick: X2 inside a second";
    }
    {
        Skidmark& skid = lone();
        int shown = 0;
        run(skid, sliding(0.7f), 9.0f, nullptr, &shown);
        // 9 s climb to about 2.8. Without this check the one below would also pass for a mark that
        // never climbed.
        ASSERT_GE(skid.getSkidTime(), 2.5f);
        // At 10 mph the slip is unchanged. Five ticks that each keep four fifths would bring 2.8
        // down to about 0.92, under the bound of 1.1.
        run(skid, sliding(0.7f, 0, 10), 0.5f);
        EXPECT_LT(skid.getSkidTime(), 1.1f) << "below 15 mph each tick takes a fifth";
    }
    {
        Skidmark& skid = lone();
        run(skid, sliding(0.7f), 9.0f);
        // One step without slip is enough: the reset is immediate, unlike the gradual loss at low
        // speed.
        run(skid, sliding(0), 0.02f);
        EXPECT_FLOAT_EQ(skid.getSkidTime(), 1.0f) << "the slide stopped";
    }
}

// A chain is a slide whose multiplier has been shown. Each way the reward's own step rules end one
// shows the last score once more, unchanged, with the reason on the line under it; the messages
// before it are the plain scores.
TEST_F(SkidTest, AChainEndsOnceWithItsLastScoreAndWhyUnderIt) {
    SkidInput air = sliding(0.7f);
    air.grounded = false;
    // Two separate flags: with `grounded` false the chain ends, while with `rearDown` false and
    // `grounded` still true it is merely held until the tyres grip.
    SkidInput oneRearUp = sliding(0.7f);
    oneRearUp.rearDown = false;
    SkidInput opponent = sliding(0.7f);
    opponent.aiCar = true;
    struct Phase {
        SkidInput in;
        float seconds;
    };
    struct Case {
        const char* name;
        std::vector<Phase> phases;
        const char* lastScore;  // the score message shown just before the end; null: no chain ends
        DriftChainEnd why;
        const char* endMessage;
    };
    // Just past the climb at 5 s, so X2 has been shown, and far from X3.
    const Phase toX2{sliding(0.7f), 5.2f};
    const Case cases[] = {
        {"the tyres grip again", {toX2, {sliding(0), 0.5f}}, "X2", DriftChainEnd::Straightened, "X2\nstraightened"},
        {"a kerb throws the wheel up", {toX2, {air, 0.5f}}, "X2", DriftChainEnd::LeftTheGround, "X2\nleft the ground"},
        {"slowing below 15 mph", {toX2, {sliding(0.7f, 0, 10), 2.0f}}, "X2", DriftChainEnd::TooSlow, "X2\ntoo slow"},
        {"on to X5", {{sliding(0.7f), 21.5f}}, "X4", DriftChainEnd::MaxedOut, "X5\nmaxed out"},
        {"one rear wheel up holds the chain", {toX2, {oneRearUp, 3.0f}, {sliding(0), 0.5f}}, "X2", DriftChainEnd::Straightened,
         "X2\nstraightened"},
        {"X1 was never shown", {{sliding(0.7f), 4.8f}, {sliding(0), 0.5f}}, nullptr, DriftChainEnd::None, nullptr},
        {"the opponent shows nothing", {{opponent, 5.2f}, {sliding(0), 0.5f}}, nullptr, DriftChainEnd::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skidmark& skid = lone();
        std::vector<std::string> shown;
        std::vector<SkidOutcome> ends;
        for (const Phase& p : c.phases) {
            SkidInput in = p.in;
            // The phases run back to back on one mark and one clock, so the second phase acts on
            // the chain the first one built.
            for (int i = 0; i < static_cast<int>(std::lround(p.seconds / in.dt)); ++i) {
                clock_ += in.dt;
                in.now = clock_;
                const SkidOutcome out = skid.advance(in);
                // Scores and end messages go into one list in the order a player would see them,
                // which lets the checks below look at the last entry and the one before it.
                if (const std::string m = Skidmark::feedbackMessage(out); !m.empty()) shown.push_back(m);
                if (out.chainEnd != DriftChainEnd::None) ends.push_back(out);
            }
        }
        // Cases without a chain must be silent altogether: no end reported and no message either.
        if (!c.lastScore) {
            EXPECT_TRUE(ends.empty());
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(ends.size(), 1u) << "one end per chain";
        EXPECT_EQ(ends[0].chainEnd, c.why);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back(), c.endMessage);
        // For the run to X5 this is X4: the fifth step appears just once, already carrying its
        // reason, and never as a plain score.
        EXPECT_EQ(shown[shown.size() - 2], c.lastScore);
        // The last entry is left out, since it holds the end message. The digits 2 to 4 rule out a
        // plain X1 or X5.
        for (size_t i = 0; i + 1 < shown.size(); ++i)
            EXPECT_TRUE(shown[i].size() == 2 && shown[i][0] == 'X' && shown[i][1] >= '2' && shown[i][1] <= '4') << shown[i];
    }
}

// The shipped drift car placed by the level set-up in a tiny free ride, held in a sideways slide at
// 33 mph until its score shows: ending the slide each way a drive can puts the last score and why
// on the feedback label.
TEST_F(SkidTest, ARealSlideEndsWithItsScoreAndWhyOnTheFeedbackLabel) {
    const char* const kScene = R"({"scene": "Test", "objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4000, 1, 4000]}]},
        {"name": "Templates", "active": false, "children": [
          {"template": "templates/cars/DriftBox.json", "name": "Car"},
          {"name": "Level1", "components": [{"type": "Level", "levelName": "Flat", "freeRide": true}],
           "children": [{"name": "Spawn", "position": [0, 0.05, 0], "components": [{"type": "SpawnPoint"}]}]}]},
        {"name": "Game", "components": [{"type": "Game", "Cars": ["@/Templates/Car"], "levelTemplates": ["@/Templates/Level1"]}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "FeedbackText", "components": [{"type": "Text"}, {"type": "TextAnimation"}]}]}]})";
    enum class End { Straighten, Lift, SlowDown };
    struct Case {
        const char* name;
        End end;
        const char* message;
    };
    for (const Case& c : {Case{"driven straight on", End::Straighten, "X2\nstraightened"},
                          Case{"lifted off the road", End::Lift, "X2\nleft the ground"},
                          Case{"sliding on at 10 mph", End::SlowDown, "X2\ntoo slow"}}) {
        SCOPED_TRACE(c.name);
        load(kScene);
        frames(30);
        ASSERT_NE(Game::ins, nullptr);
        DriftController* car = Game::ins->getPlayerCar();
        ASSERT_NE(car, nullptr);
        // Velocity is written along the car's own axes before every physics step and the spin is
        // zeroed, so the tyres can neither slow the slide nor turn the car out of it.
        auto slide = [&](float sideways, float ahead, float seconds) {
            for (int i = 0; i < static_cast<int>(std::lround(seconds / Time::kPhysicsStep)); ++i) {
                car->m_Rigidbody->setVelocity(car->transform().right() * sideways + car->transform().forward() * ahead);
                car->m_Rigidbody->setAngularVelocity({});
                engine.frame(Time::kPhysicsStep);
            }
        };
        // 9 m/s sideways and 12 ahead make 15 m/s, about 33 mph, at a slip of atan(9/12) = 0.64
        // rad; 5.3 s is just past the first climb.
        slide(9, 12, 5.3f);
        ASSERT_EQ(feedback(), "X2");
        switch (c.end) {
            case End::Straighten: slide(0, 15, 0.1f); break;
            case End::Lift:
                // Raised by 3 m with its velocity kept, so speed and slip still suit a slide and
                // contact is what is lost.
                car->transform().setPosition(car->transform().position() + Vec3{0, 3, 0});
                for (int i = 0; i < 3; ++i) engine.frame(Time::kPhysicsStep);  // the wheels cast from the new pose
                break;
            // About 4.4 m/s, or 10 mph, in nearly the same proportion as before: the slip angle
            // stays and the speed alone ends the chain.
            case End::SlowDown: slide(2.6f, 3.5f, 0.3f); break;
        }
        EXPECT_EQ(feedback(), c.message);
    }
}

// The shipped car on flat ground, thrown sideways: its marks darken, its smoke rises and the
// player's slide pays into the level's earnings.
TEST_F(SkidTest, SlidingCarDrawsDarkMarksUnderBothRearTyresSmokesAndEarns) {
    // The manager's object is inactive, so the test puts it into GameManager::ins by hand before
    // driving, and has to clear it at the end.
    DriftController& car = spawn("DriftBox.json", true, 0, R"(, {"name": "GM", "active": false, "components": [{"type": "GameManager"}]})");
    GameManager* gm = scene().findIncludingInactive("GM")->getComponent<GameManager>();
    GameManager::ins = gm;
    const int before = gm->earnedMoney;
    // Sideways at 15 m/s, nose still ahead: the rear tyres slide across the road.
    car.m_Rigidbody->setVelocity(car.transform().right() * 9.0f + car.transform().forward() * 12.0f);
    drive(car, 0.6f, 0.5f, 0, true);
    std::vector<Skidmark*> skids = car.object().getComponentsInChildren<Skidmark>();
    ASSERT_EQ(skids.size(), 2u);
    for (Skidmark* s : skids) {
        const TrailRenderer* mark = s->getTrail();
        ASSERT_NE(mark, nullptr);
        EXPECT_GT(mark->pointCount(), 3);
        EXPECT_GT(mark->points().back().color.a, 0.05f);
        EXPECT_NEAR(mark->points().back().position.y, 0.0f, 0.05f) << "on the road";
        EXPECT_GT(s->getSmoke()->particleCount(), 0);
    }
    // Adding the gaps along x and z never gives less than the straight distance, so the check does
    // not depend on the car's heading.
    EXPECT_GT(std::fabs(skids[0]->getTrail()->points().back().position.x - skids[1]->getTrail()->points().back().position.x) +
                  std::fabs(skids[0]->getTrail()->points().back().position.z - skids[1]->getTrail()->points().back().position.z),
              1.0f) << "one mark under each rear tyre";
    EXPECT_GT(gm->earnedMoney, before);
    GameManager::ins = nullptr;
}

// The same slide where nobody sees it (a headless run): no mark, no smoke, no particle anywhere
// on the car, and the same reward as where the picture is drawn, its label set at once.
TEST_F(SkidTest, AnUnseenSlideLeavesNoMarkOrSmokeAndEarnsTheSame) {
    struct Outcome {
        int earned = 0;
        std::string label;
        int markPoints = 0;
        int particles = 0;
    };
    auto slide = [this](bool seen) {
        // Set before the car is spawned, so the whole run is headless or drawn; nothing else
        // differs between the two.
        engine.headless = !seen;
        DriftController& car = spawn("DriftBox.json", true, 0, R"(, {"name": "GM", "components": [{"type": "GameManager", "canvas": "@/Canvas"}]}, {"name": "Canvas", "children": [{"name": "Dashboard", "children": [{"name": "MoneyPanel", "children": [{"name": "MoneyText", "components": [{"type": "Text"}]}]}]}]})");
        GameManager* gm = scene().findIncludingInactive("GM")->getComponent<GameManager>();
        GameManager::ins = gm;
        const int before = gm->earnedMoney;
        car.m_Rigidbody->setVelocity(car.transform().right() * 9.0f + car.transform().forward() * 12.0f);
        drive(car, 0.6f, 0.5f, 0, true);
        frames(6);  // the counting label catches up
        Outcome o;
        o.earned = gm->earnedMoney - before;
        o.label = textOf("Canvas/Dashboard/MoneyPanel/MoneyText");
        // Passing true takes in inactive objects, and the sums cover the whole car, not just the
        // rear wheels.
        for (const TrailRenderer* t : car.object().getComponentsInChildren<TrailRenderer>(true)) o.markPoints += t->pointCount();
        for (const ParticleSystem* p : car.object().getComponentsInChildren<ParticleSystem>(true)) o.particles += p->particleCount();
        GameManager::ins = nullptr;
        return o;
    };
    const Outcome seen = slide(true);
    const Outcome unseen = slide(false);
    // The drawn run comes first in the checks for a reason: its counts above zero prove that this
    // slide does leave marks and smoke, so the zeros below mean something.
    EXPECT_GT(seen.markPoints, 0);
    EXPECT_GT(seen.particles, 0);
    EXPECT_EQ(unseen.markPoints, 0);
    EXPECT_EQ(unseen.particles, 0);
    EXPECT_GT(unseen.earned, 0);
    EXPECT_EQ(unseen.earned, seen.earned) << "the picture's work never feeds back into the drive";
    EXPECT_EQ(unseen.label, format::n0(unseen.earned)) << "shown at once, where the picture counts up to it";
    EXPECT_FALSE(seen.label.empty());
}

}  // namespace
}  // namespace cs::test
