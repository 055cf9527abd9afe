// The small animators of texts, materials, images and props, stepped on the game clock.

#include <cmath>

#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Time.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "game/GameScene.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "ui/HandMove.h"
#include "ui/ImageAnimator.h"
#include "ui/Pulse.h"
#include "ui/Rotate.h"
#include "ui/Swing.h"
#include "ui/TextAnimation.h"
#include "ui/TextureAnimation.h"
#include "ui/Tutorial.h"

namespace cs::test {
namespace {

using AnimatorTest = GameScene;

/// Publishes a component as its class's instance without running its creation step (which would
/// build a whole gameplay scene); the slot is emptied again when the test ends.
template <class T>
class Published {
public:
    // The component is added to the scene that is loaded at this moment, so load the scene first
    // and construct this afterwards.
    explicit Published(Scene& scene, const char* name) {
        SceneObject& holder = scene.createObject(name);
        holder.setActive(false);  // an inactive object's components are never created
        component_ = &holder.addComponent<T>();
        // Set by hand because the holder stays inactive; code that reads `ins` now finds this
        // component and whatever fields the test writes into it.
        T::ins = component_;
    }
    // The holder object stays in the scene; clearing the slot keeps a later load or test from
    // reaching a component whose scene is gone.
    ~Published() { T::ins = nullptr; }
    T* operator->() const { return component_; }

private:
    // Not owned: the holder object in the scene keeps the component, so this pointer is good for
    // as long as that scene is.
    T* component_;
};

TEST(Pulse, RisesToItsHeightAndFallsBackOverTwiceTheHeight) {
    struct Case {
        float t, h, expected;
    };
    // The wave repeats every 2h. With h = 1, t = 7.3 is 1.3 into its fourth period, on the way
    // down, which gives 2 - 1.3 = 0.7. A height of 0 has no period to divide by and must still
    // give 0.
    for (const Case& c : {Case{0, 1, 0}, Case{0.5f, 1, 0.5f}, Case{1, 1, 1}, Case{1.5f, 1, 0.5f}, Case{2, 1, 0},
                          Case{7.3f, 1, 0.7f}, Case{0.35f, 0.7f, 0.35f}, Case{1.4f, 0.7f, 0}, Case{3, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " h=" << c.h);
        EXPECT_NEAR(pulse(c.t, c.h), c.expected, 1e-4f);
    }
}

// The label starts inactive so that a test can set its text and duration before it is shown. Its
// alpha of 0.8 is neither 0 nor 1, so an untouched alpha can be told from a hidden or a full one.
constexpr const char* kFeedback = R"({ "scene": "Test", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "FeedbackText", "active": false, "components": [
        { "type": "Text", "text": "", "color": [1, 0.8, 0.2, 0.8] }, { "type": "TextAnimation" } ] } ] } ] })";

TEST_F(AnimatorTest, PulsedFeedbackMessageHidesAtItsEndTimeAtAlphaZero) {
    load(kFeedback);
    // The label is still inactive here, so the lookup has to include inactive objects.
    SceneObject& label = *scene().findIncludingInactive("Canvas/FeedbackText");
    auto* anim = label.getComponent<TextAnimation>();
    Text* text = label.getComponent<Text>();
    // As the level shows a drift multiplier: text, duration, then the object.
    text->setText("X3");
    anim->setDuration(2.0f, true);
    label.setActive(true);

    frames(30);
    ASSERT_TRUE(label.activeSelf());
    // The pulse follows the game clock itself, not the time since the label was shown, so the
    // expected value is taken from Time::time().
    EXPECT_NEAR(text->getColor().a, pulse(Time::time(), 1.0f), 1e-4f);
    EXPECT_FLOAT_EQ(text->getColor().r, 1.0f) << "only the alpha animates";
    // 30 frames are 0.5 s, so this reaches 1.8 s of the 2 s and the label still shows; the 0.4 s
    // after it goes past the end, to 2.2 s.
    step(1.3f);
    EXPECT_TRUE(label.activeSelf());
    step(0.4f);
    EXPECT_FALSE(label.activeSelf());
    // Compared exactly: hiding has to write zero, not leave the alpha wherever the pulse happened
    // to be.
    EXPECT_EQ(text->getColor().a, 0.0f);
}

TEST_F(AnimatorTest, PlainFeedbackMessageKeepsItsAlphaAndHidesAtItsEndTime) {
    load(kFeedback);
    SceneObject& label = *scene().findIncludingInactive("Canvas/FeedbackText");
    auto* anim = label.getComponent<TextAnimation>();
    // With the second argument false the duration still hides the label, but the alpha stays at
    // the scene's 0.8 before and after.
    anim->setDuration(1.0f, false);
    label.setActive(true);
    step(0.9f);
    EXPECT_TRUE(label.activeSelf());
    EXPECT_FLOAT_EQ(label.getComponent<Text>()->getColor().a, 0.8f);
    step(0.2f);
    EXPECT_FALSE(label.activeSelf());
    EXPECT_FLOAT_EQ(label.getComponent<Text>()->getColor().a, 0.8f);
}

TEST_F(AnimatorTest, LoopingTextPulsesForEver) {
    load(R"({ "scene": "Test", "objects": [ { "name": "Tap", "components": [
        { "type": "Text", "text": "TAP TO START" }, { "type": "TextAnimation", "loop": true, "animationEnabled": true, "length": 0.5 } ] } ] })");
    // Ten times the length of 0.5 s: with `loop` set, the length must not end the pulse or hide
    // the object.
    step(5.0f);
    SceneObject& o = *scene().find("Tap");
    EXPECT_TRUE(o.activeSelf());
    EXPECT_NEAR(o.getComponent<Text>()->getColor().a, pulse(Time::time(), 1.0f), 1e-4f);
}

// Both renderers use the material "ArrowGlow", the second one by name, so a test can see whether
// animating Arrow also changes Other.
std::string textureScene(bool loop) {
    return std::string(R"({ "scene": "Test", "objects": [ { "name": "Arrow", "components": [
        { "type": "MeshRenderer", "materials": [ { "name": "ArrowGlow", "shader": "Unlit", "_Color": [0.2, 0.9, 0.4, 1] } ] },
        { "type": "TextureAnimation", "length": 1.0, "loop": )") + (loop ? "true" : "false") + R"( } ] },
      { "name": "Other", "components": [ { "type": "MeshRenderer", "materials": [ "ArrowGlow" ] } ] } ] })";
}

TEST_F(AnimatorTest, LoopingTextureNeverFades) {
    load(textureScene(true));
    step(4.0f);
    auto* anim = scene().find("Arrow")->getComponent<TextureAnimation>();
    const Color c = anim->getMaterial()->getColor("_Color");
    EXPECT_NEAR(c.a, pulse(Time::time(), 0.7f), 1e-4f);
    EXPECT_FLOAT_EQ(c.g, 0.9f);
}

TEST_F(AnimatorTest, TexturePulsesForItsLengthThenFadesFromWhereThePulseWas) {
    load(textureScene(false));
    SceneObject& arrow = *scene().find("Arrow");
    auto* anim = arrow.getComponent<TextureAnimation>();
    frames(1);
    ASSERT_NE(anim->getMaterial(), nullptr);
    frames(10);
    MeshRenderer* other = scene().find("Other")->getComponent<MeshRenderer>();
    // The animator works on a material of its own; writing to the shared one would make every
    // renderer using it pulse too.
    EXPECT_NE(other->sharedMaterial(0), anim->getMaterial());
    EXPECT_EQ(other->sharedMaterial(0)->getColor("_Color").a, 1.0f) << "the shared material is not touched";

    // Run until the alpha stops following the pulse, remembering the last pulsed value.
    float last = anim->getMaterial()->getColor("_Color").a;
    // 11 frames have run by now. If the loop breaks at count n, the frame that broke it is number
    // 11 + n, so n + 10 frames pulsed: n = 50 means 60 frames, or 1 s.
    int pulsedFrames = 1;
    // The bound makes a pulse that never ends fail the check below instead of hanging the test.
    for (; pulsedFrames < 200; ++pulsedFrames) {
        frames(1);
        const float a = anim->getMaterial()->getColor("_Color").a;
        if (std::fabs(a - pulse(Time::time(), 0.7f)) > 1e-4f) break;
        last = a;
    }
    EXPECT_NEAR(pulsedFrames + 10, 60, 2) << "it pulses for its length of 1 s";
    // The first fading frame moved it towards 0 by 2 × the frame time.
    const float faded = anim->getMaterial()->getColor("_Color").a;
    // The fade starts from the last pulsed value and takes off 1/30 of it in one frame: 0.6 would
    // become 0.58.
    EXPECT_NEAR(faded, last * (1.0f - 2.0f / 60.0f), 1e-4f);
    step(4.0f);
    // Shrinking by 1/30 a frame would still leave about 0.0003 of the value after 4 s at 60 frames
    // a second, so an exact zero also asks for a cut-off at the end.
    EXPECT_EQ(anim->getMaterial()->getColor("_Color").a, 0.0f);

    // Showing it again pulses again.
    arrow.setActive(false);
    arrow.setActive(true);
    // 20 frames lie well within the 1 s length, so the pulse must be running again and not the
    // fade.
    frames(20);
    EXPECT_NEAR(anim->getMaterial()->getColor("_Color").a, pulse(Time::time(), 0.7f), 1e-4f);
}

TEST_F(AnimatorTest, ImageAnimatorPulsesOnPhysicsStepsFromZeroWhenShown) {
    load(R"({ "scene": "Test", "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Hint", "components": [ { "type": "Image", "color": [1, 1, 1, 1] }, { "type": "ImageAnimator" } ] } ] } ] })");
    SceneObject& hint = *scene().find("Canvas/Hint");
    Image* image = hint.getComponent<Image>();
    step(0.5f);
    const float a = image->getColor().a;
    // This pulse advances on physics steps, so its alpha is checked against a range and not
    // against the frame clock. Being above zero here also gives the reset below something to
    // prove.
    EXPECT_GT(a, 0.0f);
    EXPECT_LE(a, 0.9f);
    hint.setActive(false);
    // No frame runs between showing the image and the check, so the zero must come from the
    // activation itself.
    hint.setActive(true);
    EXPECT_EQ(image->getColor().a, 0.0f);
}

TEST_F(AnimatorTest, HandSlidesLeftAndJumpsBackAfterFourUnits) {
    load(R"({ "scene": "Test", "objects": [ { "name": "Hand", "position": [10, 0, 0], "rotation": [0, 0, 90],
        "components": [ { "type": "HandMove" } ] } ] })");
    Transform& t = scene().find("Hand")->transform();
    const Vec3 start{10, 0, 0};
    // The quarter turn makes the hand's left point along world y, so a slide along world x would
    // fail the distance checks.
    const Vec3 left = -t.right();
    EXPECT_LT(std::fabs(left.x), 1e-4f) << "turned a quarter about z, its own left is vertical";
    frames(60);
    EXPECT_LT(Vec3::distance(t.position(), start + left * 2.0f), 0.01f);
    float previous = Vec3::distance(t.position(), start);
    // At 2 units/s these 120 frames allow 4 more units, twice what is needed to reach the jump. A
    // shrinking distance marks the jump, and `previous` keeps the farthest point before it.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        const float d = Vec3::distance(t.position(), start);
        if (d < previous) break;
        previous = d;
    }
    EXPECT_EQ(t.position(), start) << "back exactly where it started";
    // The limit is noticed on a frame, so the hand may overshoot by up to one frame's travel, 2/60
    // of a unit.
    EXPECT_NEAR(previous, 4.0f, 2.0f / 60.0f + 1e-3f) << "after a little more than 4 units";
}

TEST_F(AnimatorTest, RotateSpinsAboutItsOwnZOnlyWithADirection) {
    // Still gives no direction and must not turn. Spinner is tilted about x, so its own z differs
    // from the world's, and a spin about world z would move its forward vector.
    load(R"({ "scene": "Test", "objects": [
        { "name": "Still", "components": [ { "type": "Rotate" } ] },
        { "name": "Spinner", "rotation": [90, 0, 0], "components": [ { "type": "Rotate", "speed": 0.5, "direction": -1 } ] } ] })");
    const Quat still = scene().find("Still")->transform().rotation();
    Transform& spinner = scene().find("Spinner")->transform();
    const Vec3 forwardBefore = spinner.forward(), rightBefore = spinner.right();
    frames(60);
    EXPECT_EQ(scene().find("Still")->transform().rotation(), still);
    // 0.5 × 60 deg/s for a second, about its own forward axis, which stays put.
    EXPECT_LT(Vec3::distance(spinner.forward(), forwardBefore), 1e-4f);
    EXPECT_NEAR(Vec3::angle(rightBefore, spinner.right()), 30.0f, 0.1f);
    // The angle above has no sign. The expected sign comes from turning the old right vector by
    // -30 degrees with Quat, so the test need not assume which way a positive angle turns.
    EXPECT_NEAR(Vec3::signedAngle(rightBefore, spinner.right(), forwardBefore),
                Vec3::signedAngle(rightBefore, Quat::angleAxis(-30.0f, forwardBefore) * rightBefore, forwardBefore), 0.1f);
}

TEST_F(AnimatorTest, SwingReversesAtItsFirstFrameThenEveryDuration) {
    load(R"({ "scene": "Test", "objects": [
        { "name": "Sign", "components": [ { "type": "Swing", "speed": 2, "duration": 0.5 } ] },
        { "name": "Lift", "rotation": [0, 90, 0], "components": [ { "type": "Swing", "axis": "z", "direction": -1 } ] } ] })");
    auto* swing = scene().find("Sign")->getComponent<Swing>();
    Transform& sign = scene().find("Sign")->transform();
    frames(1);
    // The reversal comes before the first move, so a swing set to 1 starts towards the negative
    // side.
    EXPECT_EQ(swing->direction, -1) << "direction 1 first moves towards the negative axis";
    EXPECT_LT(sign.position().x, 0.0f);
    frames(29);  // half a second at 2 units/s
    EXPECT_EQ(swing->direction, -1);
    // 30 frames at 2 units/s make 1 unit; the tolerance is a little more than one frame's travel
    // of 0.033.
    EXPECT_NEAR(sign.position().x, -1.0f, 0.04f);
    // Two frames, not one, so that rounding in the summed frame times cannot leave the reversal
    // just short of its half second.
    frames(2);
    EXPECT_EQ(swing->direction, 1);
    frames(28);
    // The way back takes as long as the way out; the tolerance of three frames' travel covers the
    // exact frame of the reversal.
    EXPECT_NEAR(sign.position().x, 0.0f, 0.1f);
    // Its own forward is turned to world +x: direction -1 first becomes +1.
    EXPECT_GT(scene().find("Lift")->transform().position().x, 0.0f);
}

TEST_F(AnimatorTest, SwingWithAnUppercaseAxisSaysSoOnceAndStaysPut) {
    // Capturing starts before the load so that a message written while the scene is created is
    // counted too.
    LogCapture log;
    load(R"({ "scene": "Test", "objects": [ { "name": "Sign", "components": [ { "type": "Swing", "axis": "X" } ] } ] })");
    step(1.0f);
    EXPECT_EQ(scene().find("Sign")->transform().position(), Vec3::zero());
    // Exactly one after a whole second of frames: the error must not repeat every frame.
    EXPECT_EQ(log.count("Axis must be lowercase: x,y,z", LogLevel::Error), 1);
}

TEST_F(AnimatorTest, PropsStandStillOnceTheLevelHasEnded) {
    load(R"({ "scene": "Test", "objects": [
        { "name": "Sign", "components": [ { "type": "Swing" } ] },
        { "name": "Fan", "components": [ { "type": "Rotate", "direction": 1 } ] } ] })");
    // The swing and rotate tests above run without a manager and their props move, so a missing
    // instance must not stop them.
    Published<GameManager> gm(scene(), "GameManager");
    Transform& sign = scene().find("Sign")->transform();
    Transform& fan = scene().find("Fan")->transform();
    struct Case {
        GameState state;
        bool moves;
    };
    // The states that end the level stand between moving ones, so the later cases also show that
    // the props start again. Paused counts as moving: the state by itself does not hold them, and
    // the test keeps stepping the clock.
    const Case cases[] = {{GameState::Running, true},
                          {GameState::LevelCompletedAnimation, false},
                          {GameState::LevelCompleted, false},
                          {GameState::LevelFailedAnimation, false},
                          {GameState::LevelFailed, false},
                          {GameState::Paused, true},
                          {GameState::StartRunning, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        gm->gameState = c.state;
        // Read afresh for each case, since the earlier cases have already moved both props.
        const Vec3 position = sign.position();
        const Quat rotation = fan.rotation();
        frames(3);
        EXPECT_EQ(sign.position() != position, c.moves);
        EXPECT_EQ(!(fan.rotation() == rotation), c.moves);
    }
}

TEST_F(AnimatorTest, TutorialCountsStepsAndHidesTheFirstHandOnEarlyLevels) {
    // 3 and 4 are the two sides of the limit: the first hand goes up to level 3 and stays from
    // level 4.
    for (int level : {1, 3, 4, 7}) {
        SCOPED_TRACE(level);
        load(R"({ "scene": "Test", "objects": [
            { "name": "Hand1" }, { "name": "Hand2" },
            { "name": "Tutorial", "components": [ { "type": "Tutorial", "hands": [ "@/Hand1", "@/Hand2" ] } ] } ] })");
        // Made after the load and destroyed at the end of each pass, so the next load starts with
        // no Game published.
        Published<Game> game(scene(), "Game");
        // Set before the first nextStep(), so the level is known whenever the tutorial decides
        // about the hand.
        game->levelToLoad = level;
        ASSERT_NE(Tutorial::ins, nullptr);
        // Zero on every pass, although the pass before counted to 2: the count belongs to the
        // newly loaded tutorial.
        EXPECT_EQ(Tutorial::ins->getStep(), 0);
        Tutorial::ins->nextStep();
        Tutorial::ins->nextStep();
        EXPECT_EQ(Tutorial::ins->getStep(), 2);
        EXPECT_EQ(scene().find("Hand1") != nullptr, level > 3);
        EXPECT_NE(scene().find("Hand2"), nullptr) << "only the first hand goes";
    }
}

}  // namespace
}  // namespace cs::test
