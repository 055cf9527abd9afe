// The car's lights: flares that flicker on request or when seen from afar, and dim with distance
// and from behind.

#include <filesystem>
#include <string>

#include "core/render/LensFlare.h"
#include "core/scene/SceneObject.h"
#include "effects/LensFlareBlink.h"
#include "effects/LensFlareBlock.h"
#include "game/GameScene.h"
#include "vehicle/CarBody.h"

namespace cs::test {
namespace {

// Holds what the light tests share. The lights are polled once per frame, so a state shorter than
// a frame would go uncounted; the flicker holds each state for at least 0.03 s, longer than the
// 0.0167 s of a frame.
class LightsTest : public GameScene {
protected:
    /// Frames of 1/60 s for `seconds`, counting how often the lights changed state.
    int countFlickers(LensFlareBlink& blink, float seconds) {
        int changes = 0;
        bool was = blink.lightsOn();
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            frames(1);
            if (blink.lightsOn() != was) ++changes;
            was = blink.lightsOn();
        }
        return changes;
    }
};

// A light at the origin looking along +z, and the main camera at (x, 5, z): the camera's height
// must not matter.
std::string lightScene(float camX, float camZ, bool blinkAnimation, float brightness = 1.0f) {
    // The flares hang from a child of the object that carries LensFlareBlink, and lightsParent
    // points at that child, so switching it off leaves the component's own object active.
    return R"({ "scene": "Test", "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [)" + std::to_string(camX) + ", 5, " +
           std::to_string(camZ) + R"(], "components": [ { "type": "Camera" } ] },
      { "name": "Car", "children": [
        { "name": "Lights", "components": [ { "type": "LensFlareBlink", "lightsParent": "@/Car/Lights/Flares",
            "blinkAnimation": )" + (blinkAnimation ? "true" : "false") + R"( } ], "children": [
          { "name": "Flares", "children": [
            { "name": "Left", "components": [ { "type": "LensFlare", "brightness": )" + std::to_string(brightness) +
           R"( }, { "type": "LensFlareBlock" } ] } ] } ] } ] } ] })";
}

// The camera stands 500 m away and blinkAnimation is false, so no self-started flicker can add to
// the counts. The loop runs twice on one component, which also shows that a flicker can be started
// again after toggleBlink has ended it.
TEST_F(LightsTest, ForcedFlickerRunsUntilToggledOrStoppedAndLeavesTheLightsOn) {
    load(lightScene(0, 500, false));
    auto* blink = scene().find("Car/Lights")->getComponent<LensFlareBlink>();
    frames(2);
    EXPECT_EQ(countFlickers(*blink, 2.0f), 0) << "no flicker before it is asked for";

    for (const char* how : {"toggle", "stop"}) {
        SCOPED_TRACE(how);
        EXPECT_TRUE(blink->toggleBlink());
        // One state lasts 0.03 to 0.06 s, rounded up to whole physics steps of 0.02 s.
        const int flickers = countFlickers(*blink, 3.0f);
        // Whole steps make a state 0.04 or 0.06 s long, so 3 s hold between 3 / 0.06 = 50 and 3 /
        // 0.04 = 75 changes; the bounds leave five on either side.
        EXPECT_GE(flickers, 45);
        EXPECT_LE(flickers, 80);
        if (std::string(how) == "toggle") EXPECT_FALSE(blink->toggleBlink());
        else blink->stopBlink();
        EXPECT_FALSE(blink->isForceBlinking());
        // The stop may come while the flares are off, so ending a flicker has to switch them on
        // again.
        EXPECT_TRUE(blink->lightsOn());
        EXPECT_EQ(countFlickers(*blink, 1.0f), 0);
    }
}

// 40 m and 160 m fail by distance alone, while (70.7, 70.7) is again 100 m away but fails at 45
// degrees. The point (34.2, 94.0) is also 100 m away, at atan(34.2 / 94) = 20 degrees.
TEST_F(LightsTest, SelfStartedFlickerNeedsTheCameraFiftyToHundredFiftyMetresAheadWithinThirtyDegrees) {
    struct Case {
        const char* name;
        float x, z;
        bool blinks;
    };
    for (const Case& c : {Case{"100 m ahead", 0, 100, true}, Case{"20 deg off at 100 m", 34.2f, 94.0f, true},
                          Case{"40 m ahead", 0, 40, false}, Case{"160 m ahead", 0, 160, false},
                          Case{"45 deg off at 100 m", 70.7f, 70.7f, false}, Case{"behind", 0, -100, false}}) {
        SCOPED_TRACE(c.name);
        load(lightScene(c.x, c.z, true));
        auto* blink = scene().find("Car/Lights")->getComponent<LensFlareBlink>();
        EXPECT_EQ(countFlickers(*blink, 1.0f) > 0, c.blinks);
        EXPECT_EQ(blink->isBlinkAnimationRunning(), c.blinks);
    }
}

TEST_F(LightsTest, SelfStartedFlickerEndsWithinTenSecondsAndComesBackOnlyThirtySecondsAfterItStarted) {
    load(lightScene(0, 100, true));
    auto* blink = scene().find("Car/Lights")->getComponent<LensFlareBlink>();
    // The flicker counts each frame and each pause towards its 10 s, so it ends a little early.
    EXPECT_GT(countFlickers(*blink, 5.0f), 60);
    EXPECT_TRUE(blink->isBlinkAnimationRunning());
    // 5 s and 5.2 s make 10.2 s, just past the longest flicker. The 19 s that follow reach 29.2 s,
    // and the last 1.5 s cross the 30 s mark while the camera still stands 100 m ahead.
    step(5.2f);
    EXPECT_FALSE(blink->isBlinkAnimationRunning());
    EXPECT_TRUE(blink->lightsOn());
    EXPECT_EQ(countFlickers(*blink, 19.0f), 0) << "quiet until 30 s after the start";
    EXPECT_GT(countFlickers(*blink, 1.5f), 0);
}

TEST_F(LightsTest, RequestedFlickerOfGivenLengthDoesNotStackOnARunningOne) {
    load(lightScene(0, 500, false));
    auto* blink = scene().find("Car/Lights")->getComponent<LensFlareBlink>();
    frames(1);
    blink->blinkLights(1.0f);
    step(0.5f);
    blink->blinkLights(5.0f);  // ignored: one runs
    // 1.2 s have passed since the first request, so its 1 s is over. Had the second request been
    // queued or had it replaced the first, the flicker would still be running.
    step(0.7f);
    EXPECT_FALSE(blink->isBlinkAnimationRunning());
    EXPECT_TRUE(blink->lightsOn());
}

// The expected values fit base - distance / 200, not below 0, and 0 from 110 degrees on. A base of
// 2 at 100 m gives 1.5, so there is no cap at 1; 0.4 at 100 m gives -0.1, which becomes 0.
TEST(LensFlareBlock, BrightnessFadesOverTwoHundredMetresAndVanishesFromBehind) {
    struct Case {
        float base, distance, angle, expected;
    };
    for (const Case& c : {Case{1, 0, 0, 1}, Case{1, 100, 0, 0.5f}, Case{1, 100, 109, 0.5f}, Case{1, 100, 110, 0},
                          Case{1, 10, 170, 0}, Case{1, 250, 0, 0}, Case{0.4f, 100, 0, 0}, Case{2, 100, 30, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << c.base << " at " << c.distance << " m, " << c.angle << " deg");
        EXPECT_NEAR(LensFlareBlock::brightnessFor(c.base, c.distance, c.angle), c.expected, 1e-5f);
    }
}

TEST_F(LightsTest, FlareInTheSceneDimsWithTheCameraDistanceAndHidesFromBehind) {
    load(lightScene(0, 100, false, 1.5f));
    frames(3);
    auto* flare = scene().find("Car/Lights/Flares/Left")->getComponent<LensFlare>();
    // With the height counted, the distance would be 100.125 m and the brightness 0.9994, outside
    // the tolerance, so this also proves that the height is left out.
    EXPECT_NEAR(flare->brightness, 1.0f, 1e-4f) << "100 m in front, 5 m higher: 1.5 - 0.5";
    scene().find("Main Camera")->transform().setPosition({0, 5, -30});
    frames(3);
    EXPECT_EQ(flare->brightness, 0.0f);
    scene().find("Main Camera")->transform().setPosition({0, 0, 20});
    frames(3);
    // 1.5 - 20 / 200 = 1.4. The field held 0 a moment ago, so the new value must come from a
    // remembered brightness and not from what the field holds now.
    EXPECT_NEAR(flare->brightness, 1.4f, 1e-4f) << "the authored brightness is kept as the top";
}

const std::filesystem::path kCars = std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / "templates" / "cars";

// The level shop and the garage find the flicker as the first LensFlareBlink among the car's
// objects; its flares must sit at the lamps, the head lights looking ahead and the tail lights back.
TEST_F(LightsTest, EveryCarTemplateCarriesFlickeringFlaresAtItsLamps) {
    // The copy below creates the last directory of its target but not the parents, so "templates"
    // has to exist first.
    std::filesystem::create_directories(content / "templates");
    std::filesystem::copy(kCars, content / "templates" / "cars", std::filesystem::copy_options::recursive);
    int cars = 0;
    for (const auto& e : std::filesystem::directory_iterator(kCars)) {
        if (e.path().extension() != ".json") continue;
        ++cars;
        SCOPED_TRACE(e.path().filename().string());
        load(R"({"scene": "Test", "objects": [{"template": "templates/cars/)" + e.path().filename().string() +
             R"(", "name": "Car"}]})");
        SceneObject& car = *scene().find("Car");
        auto* blink = car.getComponentInChildren<LensFlareBlink>();
        ASSERT_NE(blink, nullptr);
        ASSERT_TRUE(blink->lightsParent);
        EXPECT_NE(blink->lightsParent.get(), &blink->object()) << "switching the flares off must not stop the flicker";
        EXPECT_TRUE(blink->toggleBlink());
        blink->stopBlink();
        EXPECT_TRUE(blink->lightsOn());
        const CarBody* body = car.getComponentInChildren<CarBody>();
        for (const char* name : {"HeadL", "HeadR", "TailL", "TailR"}) {
            SCOPED_TRACE(name);
            SceneObject* flare = blink->lightsParent->transform().find(name) ? &blink->lightsParent->transform().find(name)->object() : nullptr;
            ASSERT_NE(flare, nullptr);
            EXPECT_NE(flare->getComponent<LensFlare>(), nullptr);
            EXPECT_NE(flare->getComponent<LensFlareBlock>(), nullptr);
            const bool head = name[0] == 'H';
            // In the body's own space z runs along its length and x to the right, so the checks
            // hold wherever the template places the car.
            const Vec3 local = body->transform().inverseTransformPoint(flare->transform().position());
            EXPECT_NEAR(std::abs(local.z), 0.5f * body->length, 0.15f) << "at the nose or the tail";
            EXPECT_EQ(local.z > 0, head);
            EXPECT_EQ(local.x > 0, name[4] == 'R');
            // The sign turns the tail lights' direction round, so both kinds need more than 0.99,
            // which is within about 8 degrees of straight ahead or straight back.
            EXPECT_GT(Vec3::dot(flare->transform().forward(), body->transform().forward()) * (head ? 1.0f : -1.0f), 0.99f);
        }
    }
    // Keeps the loop from passing with nothing checked when the directory holds no templates.
    EXPECT_GE(cars, 7);
}

}  // namespace
}  // namespace cs::test
