/*
 * Checks what giving a car a role does to its flags, name and tag, and to the record below it. The
 * fixture writes a template, loads a scene that holds it under an inactive parent, and hands each
 * test an active copy with no role. A test then calls the player's setter, the opponent's setter
 * or neither, and reads the results at once, with no frame run by the test in between.
 */
#include "game/GameScene.h"
#include "garage/CarSetup.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

// A car as the level set-up sees it: a template instantiated into the running scene, then given
// its role. Its record sits two levels down.
constexpr const char* kCar = R"({"object": {"name": "Coupe", "components": [{"type": "DriftController"}],
    "children": [{"name": "Shell", "children": [{"name": "Body", "components": [
        {"type": "MeshRenderer", "materials": [{"shader": "CarPaint"}]}, {"type": "CarSetup", "carName": "Roles"}]}]}]}})";

class CarRole : public GameScene {
protected:
    DriftController& spawn() {
        writeContent("templates/cars/Roles.json", kCar);
        load(R"({"scene": "Test", "objects": [{"name": "Holder", "active": false, "children": [
            {"template": "templates/cars/Roles.json", "name": "Coupe"}]}]})");
        // The source sits under an inactive holder, so the lookup has to include inactive objects.
        SceneObject& copy = scene().instantiate(*scene().findIncludingInactive("Holder/Coupe"));
        copy.setActive(true);
        return *copy.getComponent<DriftController>();
    }
};

TEST_F(CarRole, ACarWithoutARoleIsNotInitialisedButHasFoundItsRecord) {
    DriftController& car = spawn();
    EXPECT_FALSE(car.initialized);
    EXPECT_FALSE(car.isAICar());
    ASSERT_NE(car.getCarSetup(), nullptr);
    EXPECT_EQ(car.getCarSetup()->carName, "Roles");
}

TEST_F(CarRole, ThePlayersCarIsRenamedTaggedAndInitialised) {
    DriftController& car = spawn();
    car.bAICar = true;  // a template may carry anything; the role decides
    car.setPlayerCar();
    EXPECT_TRUE(car.initialized);
    EXPECT_FALSE(car.isAICar());
    EXPECT_EQ(car.object().name(), "Coupe_Player");
    EXPECT_EQ(car.object().tag(), "Player");
    EXPECT_EQ(car.getCarSetup()->object().name(), "Body") << "the player's record keeps its name";
}

// This role changes two names, the car's and its record's, where the player's role changes only
// the car's.
TEST_F(CarRole, AnOpponentIsRenamedTaggedAndItsRecordMarked) {
    DriftController& car = spawn();
    car.setAICar();
    EXPECT_TRUE(car.initialized);
    EXPECT_TRUE(car.isAICar());
    EXPECT_EQ(car.object().name(), "Coupe_AICar");
    EXPECT_EQ(car.object().tag(), "AICar");
    EXPECT_EQ(car.getCarSetup()->object().name(), "Body AICar");
}

}  // namespace
}  // namespace cs::test
