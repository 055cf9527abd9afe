/*
 * Checks sequences, which are coroutines owned by a component, and delayed calls, both timed by
 * game time. Scripted notes the time or a count whenever one of its scripts gets past a wait, and
 * the tests advance the engine and compare those notes with the waits. The fixture's make builds
 * the owner object and its component, so it has to come first in each test.
 */
#include "core/scene/HeadlessScene.h"
#include "core/scene/TestComponents.h"
#include "core/scene/Time.h"

namespace cs::test {
namespace {

// Records the game time at each step of a short script of waits.
class Scripted : public Component {
public:
    // Leaves one mark at the start and one after each wait, so the number of marks tells how far
    // the script has got.
    Sequence countdown() {
        marks.push_back(Time::time());
        co_await wait(1.0f);
        marks.push_back(Time::time());
        co_await wait(1.0f);
        marks.push_back(Time::time());
    }
    Sequence physicsSteps(int n) {
        for (int i = 0; i < n; ++i) {
            co_await nextPhysicsStep();
            stepsSeen.push_back(physicsCount);
        }
    }
    Sequence inner() {
        co_await wait(0.5f);
        marks.push_back(Time::time());
    }
    Sequence outer() {
        co_await inner();
        // Game time is not negative here, so -1 cannot be mistaken for a time.
        marks.push_back(-1);  // straight after the inner one ends
        co_await inner();
    }
    Sequence forever() {
        for (;;) {
            co_await nextFrame();
            ++ticks;
        }
    }
    void OnPhysicsStep() override { ++physicsCount; }
    void ping() { pings.push_back(Time::time()); }

    std::vector<float> marks;
    std::vector<int> stepsSeen;
    std::vector<float> pings;
    int physicsCount = 0;
    int ticks = 0;
};

class Sequences : public HeadlessScene {
protected:
    Scripted& make() {
        Scene& s = load(R"({"scene": "Test", "objects": []})");
        owner = &s.createObject("Owner");
        return owner->addComponent<Scripted>();
    }
    SceneObject* owner = nullptr;
};

TEST_F(Sequences, WaitsCountScaledGameTime) {
    Scripted& c = make();
    c.startSequence(c.countdown());
    ASSERT_EQ(c.marks.size(), 1u) << "a sequence runs at once up to its first wait";
    step(2.5f);
    ASSERT_EQ(c.marks.size(), 3u);
    // A wait ends in a frame, not between two, so it may be off by up to one frame of 1/60 s.
    EXPECT_NEAR(c.marks[1] - c.marks[0], 1.0f, 1.0f / 60);
    EXPECT_NEAR(c.marks[2] - c.marks[1], 1.0f, 1.0f / 60);
}

TEST_F(Sequences, PauseHoldsSequencesAndDelayedCallsWhereTheyAre) {
    Scripted& c = make();
    c.startSequence(c.countdown());
    c.invoke(&Scripted::ping, 1.5f);
    step(0.5f);
    Time::setTimeScale(0);
    for (int i = 0; i < 600; ++i) engine.frame(1.0f / 60.0f);  // ten real seconds paused
    EXPECT_EQ(c.marks.size(), 1u);
    EXPECT_TRUE(c.pings.empty());
    EXPECT_TRUE(c.isInvoking(&Scripted::ping));
    Time::setTimeScale(1);
    // Game time is now 0.5 + 0.6 = 1.1 s: past the first wait at 1.0, but short of the ping at
    // 1.5. The next half second reaches 1.6 and the ping, and the last one passes the second wait
    // at 2.0.
    step(0.6f);
    EXPECT_EQ(c.marks.size(), 2u) << "resumes with the half second it had left";
    step(0.5f);
    ASSERT_EQ(c.pings.size(), 1u);
    EXPECT_NEAR(c.pings[0], 1.5f, 1.0f / 60);
    step(1.0f);
    EXPECT_EQ(c.marks.size(), 3u);
}

TEST_F(Sequences, NextPhysicsStepResumesOncePerStep) {
    Scripted& c = make();
    c.startSequence(c.physicsSteps(3));
    step(0.2f);
    // The first value is 1 and not 0, so the component's own OnPhysicsStep has already run when
    // the sequence resumes.
    EXPECT_EQ(c.stepsSeen, (std::vector<int>{1, 2, 3}));
}

TEST_F(Sequences, NestedSequencesRunToTheirEndFirst) {
    Scripted& c = make();
    c.startSequence(c.outer());
    step(1.2f);
    ASSERT_EQ(c.marks.size(), 3u);
    EXPECT_NEAR(c.marks[0], 0.5f, 0.03f);
    EXPECT_EQ(c.marks[1], -1);
    EXPECT_NEAR(c.marks[2], 1.0f, 0.03f);
}

TEST_F(Sequences, SequencesEndWithTheirOwnerAndWhenStopped) {
    Scripted& c = make();
    const SequenceId id = c.startSequence(c.forever());
    frames(3);
    // The script waits before it counts, so starting it adds no tick and three frames give exactly
    // three.
    EXPECT_EQ(c.ticks, 3);
    c.stopSequence(id);
    frames(3);
    EXPECT_EQ(c.ticks, 3);

    c.startSequence(c.forever());
    c.startSequence(c.countdown());
    EXPECT_EQ(scene().runningSequenceCount(), 2);
    owner->setActive(false);  // deactivating the owner's object ends them too
    EXPECT_EQ(scene().runningSequenceCount(), 0);
    owner->setActive(true);
    c.startSequence(c.forever());
    scene().destroy(*owner);
    // Destruction waits for the end of a frame, so the count is read only after frames have run.
    frames(2);
    EXPECT_EQ(scene().runningSequenceCount(), 0);
}

TEST_F(Sequences, DelayedCallsRepeatAndCancel) {
    Scripted& c = make();
    c.invokeRepeating(&Scripted::ping, 0.5f, 0.25f);
    // Stops between the third call at 1.0 and the fourth at 1.25, clear of both.
    step(1.05f);
    EXPECT_EQ(c.pings.size(), 3u);  // 0.5, 0.75, 1.0
    c.cancelInvoke(&Scripted::ping);
    EXPECT_FALSE(c.isInvoking());
    step(1.0f);
    EXPECT_EQ(c.pings.size(), 3u);

    c.invoke(&Scripted::ping, 0.2f);
    // The component goes with its object, so c must not be used after the next step.
    scene().destroy(*owner);
    step(0.5f);  // the owner is gone: the call never runs (and nothing crashes)
}

}  // namespace
}  // namespace cs::test
