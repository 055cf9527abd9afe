// The player's progress along the route markers, the wrong-way sign and the speed read-out.

#include "ai/AINode.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "game/vehicle/DriveScene.h"

namespace cs::test {
namespace {

// Five markers 20 m apart along +z from the car, and the dashboard the car looks for.
constexpr const char* kCourse = R"(,
    {"name": "AIPath", "components": [{"type": "AIPath"}], "children": [
        {"name": "1", "position": [0, 0, 5], "components": [{"type": "AINode"}]},
        {"name": "2", "position": [0, 0, 25], "components": [{"type": "AINode"}]},
        {"name": "3", "position": [0, 0, 45], "components": [{"type": "AINode"}]},
        {"name": "4", "position": [0, 0, 65], "components": [{"type": "AINode"}]},
        {"name": "5", "position": [0, 0, 85], "components": [{"type": "AINode"}]}]},
    {"name": "Canvas", "children": [
        {"name": "WrongDirSign"},
        {"name": "Dashboard", "children": [
            {"name": "SpeedPanel", "children": [
                {"name": "SpeedText", "components": [{"type": "Text", "text": "?"}]},
                {"name": "SpeedTypeText", "components": [{"type": "Text", "text": "?"}]}]},
            {"name": "LapsPanel", "children": [{"name": "LapsText", "components": [{"type": "Text"}]}]}]}]})";

class Progress : public DriveScene {
protected:
    DriftController& onCourse() { return spawn("Hatch.json", true, 0, kCourse); }
    // Moves the whole route by dz along z: the car stands still and the markers pass it.
    void shiftRoute(float dz) {
        SceneObject* path = scene().find("AIPath");
        for (int i = 0; i < path->childCount(); ++i) {
            Transform& t = path->child(i).transform();
            t.setPosition(t.position() + Vec3{0, 0, dz});
        }
    }
    // Physics time until the next progress check has run, the car held in place with its pedal at
    // `throttle` (only the pedal's value matters to the check).
    void nextCheck(DriftController& car, float throttle) {
        const float at = car.nextNodeTime;
        while (car.nextNodeTime == at) {
            car.m_Rigidbody->setVelocity({});
            drive(car, Time::kPhysicsStep, throttle);
        }
    }
    static std::string text(Scene& s, const char* path) { return s.find(path)->getComponent<Text>()->text; }
};

TEST_F(Progress, StartUpFindsTheRouteAndTheDashboard) {
    DriftController& car = onCourse();
    EXPECT_EQ(car.totalCheckPoints, 5);
    EXPECT_EQ(car.checkPointsCompleted, 1);
    ASSERT_TRUE(car.currentNode);
    EXPECT_EQ(car.currentNode->number, 1);
    EXPECT_EQ(car.firstNode.get(), car.currentNode.get());
    EXPECT_FALSE(scene().findIncludingInactive("Canvas/WrongDirSign")->activeSelf());
    EXPECT_EQ(text(scene(), "Canvas/Dashboard/LapsPanel/LapsText"), "0/0") << "no game: no laps";
}

TEST_F(Progress, MarkersAreCrossedAtMostOncePerSecond) {
    DriftController& car = onCourse();
    nextCheck(car, 1);
    shiftRoute(-50);  // markers 1 to 3 now behind the car: it is past two at once
    nextCheck(car, 1);
    EXPECT_EQ(car.currentNode->number, 2);
    nextCheck(car, 1);
    EXPECT_EQ(car.currentNode->number, 3);
    EXPECT_EQ(car.checkPointsCompleted, 3);
}

TEST_F(Progress, DrivingAgainstTheRouteRaisesTheSignHalfASecondLater) {
    DriftController& car = onCourse();
    shiftRoute(-50);
    nextCheck(car, 1);
    nextCheck(car, 1);
    ASSERT_EQ(car.currentNode->number, 3);
    shiftRoute(50);  // now marker 2 is nearer than 3: going back
    nextCheck(car, 0);
    EXPECT_EQ(car.currentNode->number, 3) << "rolling back without throttle moves nothing";
    EXPECT_EQ(car.wrongDirCount, 0);
    nextCheck(car, 1);
    EXPECT_EQ(car.currentNode->number, 2);
    EXPECT_EQ(car.wrongDirCount, 1);
    nextCheck(car, 1);  // at marker 1, driving away from it: wrong way counts at each check
    shiftRoute(-1);
    nextCheck(car, 1);
    EXPECT_EQ(car.currentNode->number, 1);
    EXPECT_TRUE(car.wrongDirCount >= 2);
    while (car.wrongDirCount < 3) {
        shiftRoute(-1);
        nextCheck(car, 1);
    }
    EXPECT_TRUE(car.bWrongDir);
    SceneObject* sign = scene().findIncludingInactive("Canvas/WrongDirSign");
    EXPECT_FALSE(sign->activeSelf());
    drive(car, 0.44f, 0);
    EXPECT_FALSE(sign->activeSelf());
    drive(car, 0.1f, 0);
    EXPECT_TRUE(sign->activeSelf()) << "0.5 s after the warning";
    shiftRoute(2);  // approaching marker 1 clears it
    nextCheck(car, 1);
    EXPECT_FALSE(car.bWrongDir);
    EXPECT_FALSE(sign->activeSelf());
}

TEST_F(Progress, TheSpeedLabelShowsTheChosenUnitTenTimesASecond) {
    for (int unit : {1, 2}) {
        SCOPED_TRACE(unit);
        Prefs::setInt(prefkeys::kSpeedType, unit);
        keepStored();
        DriftController& car = onCourse();
        drive(car, 0.2f, 0);
        stepAt(car, 100 / 3.6f * DriftController::kMph, 0);  // 100 km/h
        const float shownAt = car.speedUpdateTime;
        drive(car, 0.1f, 0);
        EXPECT_EQ(text(scene(), "Canvas/Dashboard/SpeedPanel/SpeedTypeText"), unit == 1 ? "MPH" : "KPH");
        const std::string shown = text(scene(), "Canvas/Dashboard/SpeedPanel/SpeedText");
        const int value = std::stoi(shown);
        EXPECT_NEAR(value, unit == 1 ? 62 : 100, 3);
        EXPECT_GE(car.speedUpdateTime - shownAt, 0.1f - 1e-4f);
        EXPECT_LE(car.speedUpdateTime - shownAt, 0.12f + 1e-4f);
    }
}

}  // namespace
}  // namespace cs::test
