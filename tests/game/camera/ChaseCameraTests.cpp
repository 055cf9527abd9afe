// The chase camera and its helpers on a bare rig: a car body with three views, a driver and
// hands, and the main camera with the chase, look and effect components.

#include <cmath>
#include <vector>

#include "camera/CameraEffectScript.h"
#include "camera/CameraShake.h"
#include "camera/CameraTarget.h"
#include "camera/CarCameraShake.h"
#include "camera/HelicopterCamera.h"
#include "camera/PerfectMouseLook.h"
#include "core/foundation/Mathf.h"
#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"
#include "core/physics/RigidBody.h"
#include "core/render/Camera.h"
#include "core/scene/Time.h"
#include "game/GameScene.h"
#include "settings/AccessOptions.h"

namespace cs::test {
namespace {

// The views are addressed by index in the tests: 0 is Chase, 1 is Far, 2 is InCar, so their order
// here matters. The body has no gravity because the rig has no ground to hold it up. The Pedal
// image stretches over the whole canvas (anchors 0 to 1, no size delta) and starts inactive, so
// the drag test can put a control under any touch just by switching it on.
constexpr const char* kRig = R"({ "scene": "Test", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "components": [
      { "type": "Camera", "fieldOfView": 60 }, { "type": "HelicopterCamera" }, { "type": "PerfectMouseLook" },
      { "type": "CameraShake" }, { "type": "CameraEffectScript", "rainParticle": "@/Main Camera/Rain" } ],
    "children": [ { "name": "Rain", "components": [ { "type": "ParticleSystem" } ] } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Pedal", "active": false, "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      "components": [ { "type": "Image" } ] } ] },
  { "name": "Car", "components": [
      { "type": "RigidBody", "mass": 1000, "useGravity": false },
      { "type": "CarInputController", "driver": "@/Car/Driver", "driverHands": "@/Car/Hands" } ],
    "children": [
      { "name": "Driver" }, { "name": "Hands", "active": false },
      { "name": "Views", "children": [
        { "name": "Chase", "components": [ { "type": "CameraTarget", "Distance": 8, "LookAtHeight": 0.8, "CameraFOV": 55 } ] },
        { "name": "Far", "components": [ { "type": "CameraTarget", "Distance": 10, "Height": 3, "CameraFOV": 50 } ] },
        { "name": "InCar", "components": [ { "type": "CameraTarget", "Distance": 0.4, "Height": 0.9, "CameraFOV": 62 } ] } ] } ] } ] })";

// Loads the rig anew for each test and hands it over two frames old, on view 0 and with no
// glide-in under way. Tests that need one part alone disable the others, since the chase, the look
// and the shake all write the same camera transform.
class ChaseCamera : public GameScene {
protected:
    ChaseCamera() {
        load(kRig);
        car = scene().find("Car");
        cam = scene().find("Main Camera");
        chase = cam->getComponent<HelicopterCamera>();
        look = cam->getComponent<PerfectMouseLook>();
        // As the level set-up does: the targets before anything starts.
        chase->setCameraTargets(*car);
        // Zero leaves no glide-in, so the camera takes its distance from the view at once. The
        // glide test sets its own start distance afterwards.
        chase->startDistance = 0;
        frames(2);  // starts everything; the camera waits its first hundredth of a second
    }

    /// The yaw from the camera to the point it looks at, degrees.
    float yawToLookPoint() const {
        // With x first and z second the angle is 0 along +z and grows towards +x, the same sense
        // as the transforms' yaw: an offset of (1, 0, 1) gives 45 degrees.
        const Vec3 d = car->transform().position() + chase->lookAtVector - cam->transform().position();
        return std::atan2(d.x, d.z) * kRad2Deg;
    }
    // The height is dropped first; the camera rides above the car, and the slant would make the
    // distance read too long.
    float horizontalDistance() const {
        Vec3 d = cam->transform().position() - car->transform().position();
        d.y = 0;
        return d.magnitude();
    }

    // These point into the rig loaded by the constructor. A test that loads a scene again has to
    // look its objects up afresh, as the hundredth-of-a-second test does.
    SceneObject* car = nullptr;
    SceneObject* cam = nullptr;
    HelicopterCamera* chase = nullptr;
    PerfectMouseLook* look = nullptr;
};

TEST_F(ChaseCamera, SwingsTheShortWayRoundBehindTheCar) {
    struct Case {
        float carYaw, cameraYaw;
    };
    // The first two pairs straddle the 0/360 seam: from camera 5 to car 355 the gap is -10, not
    // +350. The third is just short of half a turn: from 270.5 to 90 the short way is +179.5, up
    // through 360.
    for (const Case& c : {Case{355, 5}, Case{5, 355}, Case{90, 270.5f}, Case{180, 170}}) {
        SCOPED_TRACE(testing::Message() << "car " << c.carYaw << ", camera " << c.cameraYaw);
        car->transform().setEulerAngles({0, c.carYaw, 0});
        cam->transform().setEulerAngles({0, c.cameraYaw, 0});
        // A turning speed left over from the previous case could carry the first step the wrong
        // way and spoil the sign check below.
        chase->yVelocity = 0;
        const float gap = mathf::deltaAngle(c.cameraYaw, c.carYaw);
        frames(1);
        const float moved = mathf::deltaAngle(c.cameraYaw, chase->currentRotationAngle);
        // The product is positive only if the step and the gap have the same sign, so a camera
        // that did not move at all fails here too.
        EXPECT_GT(moved * gap, 0) << "the first step turns towards the car the short way";
        EXPECT_LT(std::fabs(moved), std::fabs(gap));
        step(15);  // the default swing takes 2 s
        // Compared as a wrapped difference, because the two angles may describe the same heading
        // while lying a full turn apart.
        EXPECT_NEAR(mathf::deltaAngle(chase->currentRotationAngle, c.carYaw), 0, 0.05f);
    }
}

TEST_F(ChaseCamera, PullsBackWithSpeedToTheDistanceGoal) {
    RigidBody* body = car->getComponent<RigidBody>();
    // The velocity is written again before each frame so that nothing in the physics step can slow
    // the body while the distance settles.
    for (int i = 0; i < 600; ++i) {
        body->setVelocity({0, 0, 30});
        frames(1);
    }
    EXPECT_NEAR(chase->usedDistance, 9.5f, 0.05f) << "8 m at rest + 30 m/s × 0.05";
    // At 30 m/s the body covers 0.5 m in a sixtieth of a second, which is why the tolerance is far
    // wider than the one on usedDistance.
    EXPECT_NEAR(horizontalDistance(), 9.5f, 0.6f);  // the body moves on between the step and the frame
}

TEST_F(ChaseCamera, GlidesInFromTheStartDistanceWithinThreeSeconds) {
    chase->startDistance = 15;
    // Starting at the first view's own 8 m, below the 15 m start, shows that the glide pushes the
    // used distance outwards and does not merely let it shrink.
    chase->usedDistance = 8;
    struct Case {
        float at, floor;
    };
    float elapsed = 0;
    // The start distance falls by 5 m each second, 15 to 10 to 5, and stays at 0 from three
    // seconds on. Until then it is a floor that the used distance may not go below.
    for (const Case& c : {Case{1, 10}, Case{2, 5}, Case{2.9f, 0.5f}, Case{3.2f, 0}}) {
        // The case times count from the start of the glide, so each round advances only the
        // difference: 1, 1, 0.9 and 0.3 s.
        step(c.at - elapsed);
        elapsed = c.at;
        SCOPED_TRACE(testing::Message() << "at " << c.at << " s");
        EXPECT_NEAR(chase->startDistance, c.floor, 0.1f);
        EXPECT_GE(chase->usedDistance, chase->startDistance - 0.1f);
        EXPECT_NEAR(horizontalDistance(), std::max(chase->usedDistance, 0.0f), 0.05f);
    }
    step(5);
    EXPECT_NEAR(chase->usedDistance, 8, 0.05f) << "after the glide the distance smoothing alone governs";
}

TEST_F(ChaseCamera, CyclesItsViewsShowingTheDriverOutsideAndTheHandsInside) {
    SceneObject* driver = car->find("Driver");
    SceneObject* hands = car->find("Hands");
    Camera* lens = cam->getComponent<Camera>();
    struct Case {
        int index;
        float fov, distance;
        bool driverShown, handsShown;
    };
    // Views 0 and 1 outside, 2 inside, then back to the first.
    const Case cases[] = {{1, 50, 10, true, false}, {2, 62, 0.4f, false, true}, {0, 55, 8, true, false}, {1, 50, 10, true, false}};
    // No nextCamera() has run yet: view 0, its lens and the driver's visibility were already
    // applied by the fixture's set-up.
    ASSERT_EQ(chase->cameraIndex, 0);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 55);
    EXPECT_TRUE(driver->activeSelf());
    EXPECT_FALSE(hands->activeSelf());
    for (const Case& c : cases) {
        // No frame runs between this call and the checks, so the lens, the distance and both
        // figures have to change inside nextCamera() itself.
        chase->nextCamera();
        SCOPED_TRACE(testing::Message() << "view " << c.index);
        EXPECT_EQ(chase->cameraIndex, c.index);
        EXPECT_FLOAT_EQ(lens->fieldOfView, c.fov);
        EXPECT_FLOAT_EQ(chase->distance, c.distance);
        EXPECT_EQ(driver->activeSelf(), c.driverShown);
        EXPECT_EQ(hands->activeSelf(), c.handsShown);
    }
    // The loop ends on view 1, which gives no LookAtHeight of its own, so the 0.8 can only have
    // been kept from view 0.
    EXPECT_FLOAT_EQ(chase->lookAtVector.y, 0.8f) << "the look-at offset stays the first view's";
}

TEST_F(ChaseCamera, RollsInEveryViewButYawsOnlyInTheCar) {
    struct Case {
        int view;
        float roll, yaw;
    };
    // Views 0 and 1 expect a yaw of 0 although 8 is asked for. The last two cases share view 2, so
    // the second has to swing from -8 right across to 8.
    for (const Case& c : {Case{0, 3, 0}, Case{1, -20, 0}, Case{2, -8, -8}, Case{2, 8, 8}}) {
        SCOPED_TRACE(testing::Message() << "view " << c.view);
        while (chase->cameraIndex != c.view) chase->nextCamera();
        chase->wantedRoll = c.roll;
        chase->wantedYaw = 8;  // the car writes it only in the car; outside it must not turn the view
        if (c.view == 2) chase->wantedYaw = c.yaw;
        // Roll and yaw ease towards their wanted values; three seconds lets them come within a
        // hundredth of a degree.
        step(3);
        EXPECT_NEAR(chase->roll, c.roll, 0.01f);
        EXPECT_NEAR(chase->yaw, c.yaw, 0.01f);
        // Euler angles may come back as 0 to 360, so a roll of -20 can read as 340; the difference
        // from 0 turns it back into -20.
        const float roll = mathf::deltaAngle(0, cam->transform().eulerAngles().z);
        EXPECT_NEAR(roll, c.roll, 0.05f);
        // The yaw offset turns the view off the line to the car by exactly that much.
        EXPECT_NEAR(mathf::deltaAngle(yawToLookPoint(), cam->transform().eulerAngles().y), c.yaw, 0.3f);
    }
}

TEST_F(ChaseCamera, WaitsForATargetAndForItsFirstHundredth) {
    HelicopterCamera idle;  // never given targets
    EXPECT_FALSE(idle.target);
    const Vec3 before = cam->transform().position();
    chase->target = nullptr;
    frames(10);
    // Exact equality is meant: with no target the position must not be written, not even with a
    // tiny smoothing step.
    EXPECT_EQ(cam->transform().position(), before) << "no target, no movement";

    // A fresh rig in frames of 4 ms: the camera holds still for the first hundredth of a second
    // after it starts, then follows.
    load(kRig);
    HelicopterCamera& fresh = *scene().find("Main Camera")->getComponent<HelicopterCamera>();
    fresh.setCameraTargets(*scene().find("Car"));
    fresh.startDistance = 0;
    const Vec3 start = fresh.transform().position();
    std::vector<float> movedAt;  // seconds after the start frame
    float startedAt = -1;
    for (int i = 0; i < 6; ++i) {
        // Steps the engine directly to get frames shorter than the wait. Counted from the start
        // frame they fall at 4, 8, 12, 16 and 20 ms, so the first movement is due at 12 ms, inside
        // the window checked below.
        engine.frame(0.004f);
        // Read after the first frame has run, since that is the frame that starts the camera and
        // from which its wait counts.
        if (startedAt < 0) startedAt = Time::time();
        if (fresh.transform().position() != start) movedAt.push_back(Time::time() - startedAt);
    }
    ASSERT_FALSE(movedAt.empty()) << "the camera never followed";
    EXPECT_GE(movedAt.front(), 0.01f - 1e-4f) << "not before its first hundredth";
    EXPECT_LT(movedAt.front(), 0.016f) << "but in the frame that reaches it";
}

// ---------------------------------------------------------------------------------------------
// The hand look

TEST_F(ChaseCamera, TheLookRestsUntilDraggedAndOrbitsTheCarWhileDragged) {
    look->setEnabled(false);  // driven by hand below, one call per frame as its frame tick would
    // A second of plain chasing first, so that the camera has settled before the look reads its
    // direction.
    frames(60);
    look->look({0, 0});
    EXPECT_FALSE(look->movement);
    const Vec3 e = cam->transform().localEulerAngles();
    EXPECT_NEAR(mathf::deltaAngle(look->targetDirection.y, e.y), 0, 1e-3f) << "at rest the base follows the camera";

    // Drag right for half a second: the camera swings round the car and keeps looking at it.
    for (int i = 0; i < 30; ++i) {
        // look() goes before the frame, so the chase camera places itself in that frame with the
        // drag already in effect.
        look->look({0.3f, 0});
        EXPECT_TRUE(look->movement);
        frames(1);
    }
    const float dragged = cam->transform().eulerAngles().y;
    EXPECT_GT(mathf::deltaAngle(car->transform().eulerAngles().y, dragged), 20);
    EXPECT_NEAR(mathf::deltaAngle(yawToLookPoint(), dragged), 0, 0.5f) << "still looking at the car";
    EXPECT_NEAR(horizontalDistance(), chase->usedDistance, 0.05f) << "orbiting at the same distance";

    // Let go: the look settles and the camera swings back behind the car.
    int settled = -1;
    // Stops at the first frame in which the look reports rest and keeps its index; settled stays
    // -1 if that does not happen within 120 frames, two seconds.
    for (int i = 0; i < 120 && settled < 0; ++i) {
        look->look({0, 0});
        if (!look->movement) settled = i;
        frames(1);
    }
    EXPECT_GE(settled, 0);
    EXPECT_LT(settled, 60) << "the look comes to rest within a second";
    frames(600);
    EXPECT_NEAR(mathf::deltaAngle(chase->currentRotationAngle, car->transform().eulerAngles().y), 0, 1.0f);
}

TEST_F(ChaseCamera, ADragThatBeganOnAControlIsTheControls) {
    // With the chase off, a changed rotation can only have come from the look. The look itself
    // stays enabled here and reads the touches through its own frame tick.
    chase->setEnabled(false);
    // Plays one scripted swipe and tells whether the look both reported movement and left the
    // camera turned. It is run twice, first over open ground and then with the pedal shown.
    auto drag = [&] {
        const Quat before = cam->transform().localRotation();
        auto script = std::make_shared<ScriptedInput>();
        const float t0 = 0.0f;
        script->touchDown(t0, 0, {100, 100});
        // The finger goes 20 pixels further every sixtieth of a second, from 120 at the first move
        // to 300 at the tenth, where it is lifted.
        for (int i = 1; i <= 10; ++i) script->touchMove(t0 + static_cast<float>(i) / 60.0f, 0, {100.0f + 20.0f * static_cast<float>(i), 100});
        script->touchUp(t0 + 11.0f / 60.0f, 0, {300, 100});
        Input::play(script);
        bool moved = false;
        // One press, ten moves and one release make twelve frames. Movement is collected along the
        // way because the flag drops again once the look rests.
        for (int i = 0; i < 12; ++i) {
            frames(1);
            moved = moved || look->movement;
        }
        // A second and a half to come to rest, so that the next drag does not inherit movement
        // from this one.
        frames(90);
        return moved && !(cam->transform().localRotation() == before);
    };
    EXPECT_TRUE(drag()) << "a drag over open ground turns the camera";
    car->scene().find("Canvas")->find("Pedal")->setActive(true);
    EXPECT_FALSE(drag()) << "a thumb sliding on a pedal does not";
}

TEST_F(ChaseCamera, TheLookTurnsAnyWayRoundButPitchesAtMostAQuarterTurn) {
    look->setEnabled(false);
    chase->setEnabled(false);  // the look alone
    look->look({0, 0});
    // look() is called without frames in between: the angle adds up per call, and 400 large drags
    // are enough to pass a full turn.
    for (int i = 0; i < 400; ++i) look->look({3, 3});
    EXPECT_GT(look->_mouseAbsolute.x, 400) << "yaw is unlimited";
    EXPECT_FLOAT_EQ(look->_mouseAbsolute.y, 90) << "pitch stops at ±90";
    // The clamp is a full range, halved to each side: 90 allows 45 either way and 180 allows 90.
    // The next call pulls the stored yaw from over 400 down to 45.
    look->clampInDegrees = {90, 180};
    look->look({3, 3});
    EXPECT_FLOAT_EQ(look->_mouseAbsolute.x, 45);
}

// ---------------------------------------------------------------------------------------------
// Shakes and effects

TEST(CarCameraShake, JitterGrowsWithSpeedTwiceAsMuchAlongTheView) {
    CarCameraShake shake;
    const Vec3 one{1, 1, 1};
    struct Case {
        float mph, dt;
        Vec3 expected;
    };
    // The two side axes get mph / 100 times the step, the view axis twice that: 50 mph over 0.02 s
    // gives 0.01, 0.01 and 0.02. The three-second step gives 1, 1 and 2 rather than 3, 3 and 6.
    for (const Case& c : {Case{0, 0.02f, {0, 0, 0}}, Case{100, 0.02f, {0.02f, 0.02f, 0.04f}}, Case{50, 0.02f, {0.01f, 0.01f, 0.02f}},
                          Case{100, 3.0f, {1, 1, 2}}}) {  // a step longer than a second counts as one
        SCOPED_TRACE(testing::Message() << c.mph << " mph, step " << c.dt);
        // The random points are passed in rather than drawn inside, so the result can be checked
        // to the digit.
        const Vec3 j = shake.jitter(c.mph, c.dt, one, one, one);
        EXPECT_NEAR(j.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(j.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(j.z, c.expected.z, 1e-5f);
        const Vec3 n = shake.jitter(c.mph, c.dt, -1 * one, -1 * one, -1 * one);
        EXPECT_NEAR(n.x, -c.expected.x, 1e-5f);
    }
    // Each axis takes its own random point's component.
    const Vec3 j = shake.jitter(100, 0.02f, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
    EXPECT_NEAR(j.x, 0.02f, 1e-5f);
    // The first point has 0 in y, so an axis that read the wrong point would give 0 here.
    EXPECT_NEAR(j.y, 0.02f, 1e-5f);
    EXPECT_NEAR(j.z, 0, 1e-6f);
}

TEST_F(ChaseCamera, ARotationalShakeJittersThenReturnsExactly) {
    chase->setEnabled(false);  // the shake alone on the camera
    CameraShake* shake = cam->getComponent<CameraShake>();
    // A rotation away from zero, so that returning to it can be told apart from a mere reset.
    cam->transform().setLocalEulerAngles({12, 34, 0});
    const Quat before = cam->transform().localRotation();
    shake->shakeCamera(1, 2);
    bool moved = false;
    // The last tenth of a one-second shake is kept for putting the rotation back, so jitter is
    // looked for only in the first 0.9 s. The loop stops a frame early so as not to run into that
    // tenth.
    const float end = Time::time() + 0.9f;
    while (Time::time() < end - 1.0f / 60.0f) {
        frames(1);
        const Vec3 e = cam->transform().localEulerAngles();
        // Measured from 0, not from the 12 and 34 degrees set above: while it lasts, the shake
        // replaces the pitch and yaw instead of adding to them.
        EXPECT_LE(std::fabs(mathf::deltaAngle(0, e.x)), 2.0f + 1e-3f);
        EXPECT_LE(std::fabs(mathf::deltaAngle(0, e.y)), 2.0f + 1e-3f);
        moved = moved || !(cam->transform().localRotation() == before);
    }
    EXPECT_TRUE(moved);
    step(0.2f);
    EXPECT_EQ(cam->transform().localRotation(), before);
    EXPECT_LE(shake->shakeDuration, Time::time());

    // Shorter than the last tenth: the next frame only puts the rotation back.
    shake->shakeCamera(0.05f, 5);
    frames(1);
    EXPECT_EQ(cam->transform().localRotation(), before);
}

// Reduced motion (the accessibility setting): a shake leaves the rotation alone, and the steering
// leans and turns the view a third as far.
TEST_F(ChaseCamera, ReducedMotionHoldsTheShakeAndLeansAThirdAsFar) {
    AccessOptions::setReducedMotion(true);
    while (chase->cameraIndex != 2) chase->nextCamera();
    // Only the in-car view yaws, so view 2 is the one where both angles can be seen reduced, from
    // 8 to about 2.67.
    chase->wantedRoll = chase->wantedYaw = 8;
    step(4);
    EXPECT_NEAR(chase->roll, 8.0f / 3.0f, 0.01f);
    EXPECT_NEAR(chase->yaw, 8.0f / 3.0f, 0.01f);

    chase->setEnabled(false);
    CameraShake* shake = cam->getComponent<CameraShake>();
    const Quat before = cam->transform().localRotation();
    shake->shakeCamera(1, 2);
    // Half a second, well inside the one-second shake, so the rotation is compared while the shake
    // would still be jittering.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_EQ(cam->transform().localRotation(), before);
    }
    // The setting is static and not part of the rig, so it is put back for the tests that follow.
    // The checks above are EXPECTs, which carry on after a failure and still reach this line.
    AccessOptions::setReducedMotion(false);
}

TEST_F(ChaseCamera, TheRainStaysHiddenInEveryLevel) {
    SceneObject* rain = cam->find("Rain");
    EXPECT_FALSE(rain->activeSelf()) << "hidden from the start";
    rain->setActive(true);
    // Together with the fixture's two frames this passes the quarter second at which the effect
    // script sets the rain again.
    step(0.3f);
    EXPECT_FALSE(rain->activeSelf()) << "switched a quarter second in: no level has rain";
}

}  // namespace
}  // namespace cs::test
