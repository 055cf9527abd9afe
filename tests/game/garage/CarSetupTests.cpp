/*
 * Loads a small JSON car scene, drives its CarSetup component and checks the outcome in three
 * places: the component's getters, the property blocks on the renderers, and the keys in the Prefs
 * store. The fixture rebuilds the scene on each load while the stored keys carry over, so a test
 * can write keys first and load afterwards, or save and load again to see what comes back.
 * Ownership, paint, camber and upgrade levels share the "Tester_" key prefix, taken from the
 * scene's car name. Reads through Prefs also see unsaved values, so saving is checked separately
 * through the store's pending writes.
 */
#include <algorithm>
#include <set>
#include <string>

#include "core/foundation/Random.h"
#include "core/render/Material.h"
#include "core/render/MaterialProperties.h"
#include "core/render/MeshRenderer.h"
#include "game/GameScene.h"
#include "garage/CarSetup.h"
#include "vehicle/WheelTransform.h"

namespace cs::test {
namespace {

// A small car: a body renderer (paint, glass, brake lights), two wheels (tyre, rim), one caliper.
// Factory paint: body (0.1, 0.2, 0.3), second colour (0.05, 0.1, 0.15), gloss 0.7, glass
// (0.1, 0.1, 0.1, 0.4), rims (0.6, 0.6, 0.6), caliper (0.9, 0.1, 0.1).
std::string carScene(int price, const std::string& extraSetupFields = "") {
    // The extra fields are pasted after the built-in ones inside the CarSetup object, so they must
    // begin with a comma. A test may repeat a field already given here, such as
    // windowMaterialIndex, and then relies on the later value winning. Renderer paths and material
    // indices used by the tests below must match this text: the body has slots 0 to 2, a wheel has
    // 0 and 1.
    return R"({"scene": "Test", "objects": [
      {"name": "Car", "components": [{"type": "WheelTransform"}], "children": [
        {"name": "Body", "components": [
          {"type": "MeshRenderer", "materials": [
            {"shader": "CarPaint", "_Color": [0.1, 0.2, 0.3], "_ColOut": [0.05, 0.1, 0.15], "_GlossOut": 0.7},
            {"shader": "Glass", "_Color": [0.1, 0.1, 0.1, 0.4]},
            {"shader": "Emissive", "_Color": [0.3, 0, 0]}]},
          {"type": "CarSetup", "carName": "Tester", "price": )" +
           std::to_string(price) + R"(, "bodyMaterialIndex": 0, "windowMaterialIndex": 1,
           "brakeLightsMaterialIndex": 2, "rimMaterialIndex": 1, "caliperMaterialIndex": 0,
           "wheelsParent": "@/Car/Wheels", "calipersParent": "@/Car/Calipers",
           "mainTextures": ["liveryStripes", "liveryChecker"])" +
           extraSetupFields + R"(}]},
        {"name": "Wheels", "children": [
          {"name": "FL", "components": [{"type": "MeshRenderer", "materials": [
            {"shader": "Lit", "_Color": [0, 0, 0]}, {"shader": "Lit", "_Color": [0.6, 0.6, 0.6]}]}]},
          {"name": "RR", "components": [{"type": "MeshRenderer", "materials": [
            {"shader": "Lit", "_Color": [0, 0, 0]}, {"shader": "Lit", "_Color": [0.6, 0.6, 0.6]}]}]}]},
        {"name": "Calipers", "children": [
          {"name": "FL", "components": [{"type": "MeshRenderer", "materials": [{"shader": "Lit", "_Color": [0.9, 0.1, 0.1]}]}]}]},
        {"name": "Tail", "components": [{"type": "MeshRenderer", "materials": [{"shader": "Emissive"}]}]}]}]})";
}

// Alpha is compared along with the other channels, because several tests tell loaded paint (alpha
// 0) from factory or freshly set paint (alpha 1) by it. The tolerance absorbs float rounding in
// products such as 0.9 × 0.9.
void expectColor(const Color& actual, const Color& expected, const char* what) {
    // Adds the label to the failure messages below, which would otherwise name only the channel
    // that differed.
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// Writes the 17 paint keys, five colours of three channels plus glass alpha and gloss, but neither
// the owned nor the stock key. The caller sets those, since they decide whether this paint is
// shown. The colours differ from one part to the next, so paint landing on the wrong part fails a
// check.
void storeCustomPaint(const char* car) {
    const std::string c = car;
    for (const char* ch : {"_R", "_G", "_B"}) {
        Prefs::setFloat(c + "_BodyColor" + ch, 0.5f);
        Prefs::setFloat(c + "_BodyColor2" + ch, 0.25f);
        Prefs::setFloat(c + "_WindowsColor" + ch, 0.3f);
        Prefs::setFloat(c + "_RimsColor" + ch, 0.7f);
        Prefs::setFloat(c + "_CalipersColor" + ch, 0.8f);
    }
    Prefs::setFloat(c + "_WindowsColor_A", 0.75f);
    Prefs::setFloat(c + "_BodyGloss", 0.4f);
}

// Gives the tests a loaded car and short access to its renderers by scene path.
class CarRecord : public GameScene {
protected:
    // Builds a new scene each time, so a test that loads twice must work with the newly returned
    // reference and look its renderers up again. Keys needed at creation have to be in Prefs
    // before the call, because the record is read while the car is created.
    CarSetup& loadCar(int price, const std::string& extra = "") {
        load(carScene(price, extra));
        return *scene().find("Car/Body")->getComponent<CarSetup>();
    }
    // The path must name an object that has a MeshRenderer; the result is dereferenced without a
    // check.
    MeshRenderer& renderer(const char* path) { return *scene().find(path)->getComponent<MeshRenderer>(); }
};

// With no keys stored, paint comes from the materials, while camber and upgrades take the defaults
// of their missing keys: 8 for both axles and level 0.
TEST_F(CarRecord, FreshStoreShowsTheFactoryPaintAndStoredDefaults) {
    CarSetup& car = loadCar(500);
    EXPECT_FALSE(car.isOwned());
    EXPECT_FALSE(Prefs::hasKey("Tester_Owned")) << "a car with a price writes nothing on creation";
    expectColor(car.getBodyColor(), {0.1f, 0.2f, 0.3f, 1}, "body from the material's _Color");
    expectColor(car.getBodyColor2(), {0.05f, 0.1f, 0.15f, 1}, "second colour from _ColOut");
    EXPECT_FLOAT_EQ(car.getBodyGloss(), 0.7f);
    expectColor(car.getWindowsColor(), {0.1f, 0.1f, 0.1f, 0.4f}, "glass");
    expectColor(car.getRimsColor(), {0.6f, 0.6f, 0.6f, 1}, "rims of the first wheel mesh");
    expectColor(car.getCalipersColor(), {0.9f, 0.1f, 0.1f, 1}, "calipers");
    // The factory colours are read into the record but not written back, so the renderer still
    // draws straight from its shared material.
    EXPECT_FALSE(renderer("Car/Body").hasPropertyBlock(0)) << "factory paint applies nothing";
    EXPECT_EQ(car.getCamberValue(), (Vec2{8, 8}));
    EXPECT_EQ(scene().find("Car")->getComponent<WheelTransform>()->getCamberValue(), (Vec2{8, 8}))
        << "the loaded camber is handed to the wheel pose";
    EXPECT_EQ(car.getTopSpeedUpgrade(), 0);
    EXPECT_EQ(car.getAccelerationUpgrade(), 0);
    EXPECT_EQ(car.getBrakesUpgrade(), 0);
    EXPECT_EQ(car.getWheelMeshes().size(), 2u);
}

// Price 0 alone makes the car owned; no key is set before the load.
TEST_F(CarRecord, AFreeCarIsWrittenAsOwnedAndSavedOnCreation) {
    CarSetup& car = loadCar(0);
    EXPECT_TRUE(car.isOwned());
    EXPECT_EQ(Prefs::getInt("Tester_Owned"), 1);
    EXPECT_EQ(store->pendingWrites(), 0) << "the ownership is saved at once";
}

// Every operation that writes the car's record commits it before it returns (a read through
// Prefs would also see writes never saved).
TEST_F(CarRecord, EveryWriterOfTheCarsRecordLeavesNothingUnsaved) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing: each acts only
        // on the car passed in.
        void (*run)(CarSetup&);
    };
    // Stored values carry over from row to row. The reset row therefore loads a car that the
    // bought row has made owned, and the step rows start from the levels 1, 2 and 3 saved by the
    // upgrades row, well below the limit of 20, so each step has something to write.
    const Case cases[] = {
        {"paint", [](CarSetup& car) { car.saveColors(); }},
        {"upgrades", [](CarSetup& car) { car.saveUpgrades(1, 2, 3); }},
        {"camber", [](CarSetup& car) { car.saveCamberValue(); }},
        {"bought", [](CarSetup& car) { car.setOwned(true); }},
        {"purchase reset", [](CarSetup& car) { car.resetCarPurchase(); }},
        {"top speed step", [](CarSetup& car) { car.upgradeTopSpeed(); }},
        {"acceleration step", [](CarSetup& car) { car.upgradeAcceleration(); }},
        {"brakes step", [](CarSetup& car) { car.upgradeBrakes(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarSetup& car = loadCar(500);
        keepStored();
        c.run(car);
        expectSaved(c.name);
    }
}

// Two keys decide together: owned must be set, and stock must be present and not 1. In every other
// row the stored paint is ignored and the factory look stays.
TEST_F(CarRecord, StoredPaintIsShownOnlyOnAnOwnedCustomCar) {
    // A stock of -1 means the key is left out, which is expected to read the same as 1, factory
    // paint.
    struct Case { const char* name; int owned; int stock; bool custom; };
    const Case cases[] = {
        {"owned, custom", 1, 0, true},
        {"not owned, custom", 0, 0, false},
        {"owned, factory", 1, 1, false},
        {"owned, stock key absent", 1, -1, false},
        {"owned, stock 2 counts as custom", 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty store. Otherwise the row with no stock key would find the
        // 1 left by the row before it and would not test the missing key.
        for (const auto& e : store->entries()) Prefs::deleteKey(e.key);
        storeCustomPaint("Tester");
        Prefs::setInt("Tester_Owned", c.owned);
        if (c.stock >= 0) Prefs::setInt("Tester_Stock", c.stock);
        keepStored();
        CarSetup& car = loadCar(500);
        MeshRenderer& body = renderer("Car/Body");
        if (c.custom) {
            expectColor(car.getBodyColor(), {0.5f, 0.5f, 0.5f, 0}, "body keeps the record's alpha (0 when fresh)");
            expectColor(body.resolvedColor("_Color", 0), {0.5f, 0.5f, 0.5f, 0}, "body painted");
            expectColor(body.resolvedColor("_ColOut", 0), {0.25f, 0.25f, 0.25f, 0}, "second colour painted");
            EXPECT_FLOAT_EQ(body.resolvedFloat("_GlossOut", 0), 0.4f);
            // One stored gloss value feeds both gloss properties of the paint shader.
            EXPECT_FLOAT_EQ(body.resolvedFloat("_GlossIn", 0), 0.4f);
            expectColor(body.resolvedColor("_Color", 1), {0.3f, 0.3f, 0.3f, 0.75f}, "glass with its stored opacity");
            // The second wheel is checked because the getter reports the rims of the first, so
            // only this shows that the paint goes beyond it.
            expectColor(renderer("Car/Wheels/RR").resolvedColor("_Color", 1), {0.7f, 0.7f, 0.7f, 0}, "every rim");
            expectColor(renderer("Car/Calipers/FL").resolvedColor("_Color", 0), {0.8f, 0.8f, 0.8f, 0}, "calipers");
        } else {
            expectColor(car.getBodyColor(), {0.1f, 0.2f, 0.3f, 1}, "factory body");
            EXPECT_FALSE(body.hasPropertyBlock(0));
        }
    }
}

// Owned and stock are set to make the car custom; of the paint keys only the body's red is stored,
// so everything else must come from defaults.
TEST_F(CarRecord, MissingPaintKeysOfACustomCarReadAsTheStoreDefaults) {
    Prefs::setInt("Tester_Owned", 1);
    Prefs::setInt("Tester_Stock", 0);
    Prefs::setFloat("Tester_BodyColor_R", 0.5f);  // the second colour follows the channel just read
    keepStored();
    CarSetup& car = loadCar(500);
    // Red is the stored 0.5, while green and blue have no key and fall back to 0.9.
    expectColor(car.getBodyColor(), {0.5f, 0.9f, 0.9f, 0}, "body");
    // The default is worked out per channel from the body colour just read: 0.9 × 0.5 = 0.45 for
    // red and 0.9 × 0.9 = 0.81 for green and blue.
    expectColor(car.getBodyColor2(), {0.45f, 0.81f, 0.81f, 0}, "second colour: 0.9 × body");
    EXPECT_FLOAT_EQ(car.getBodyGloss(), 0.95f);
    expectColor(car.getWindowsColor(), {0, 0, 0, 0.5f}, "glass");
    expectColor(car.getRimsColor(), {0.2f, 0.2f, 0.2f, 0}, "rims");
    expectColor(car.getCalipersColor(), {0.3f, 0.3f, 0.3f, 0}, "calipers");
}

TEST_F(CarRecord, SavingPaintWritesEveryKeyAndTheNextLoadShowsIt) {
    CarSetup& car = loadCar(0);
    // The third argument picks a livery from mainTextures by index; -1 means none.
    car.setBodyColor({0.2f, 0.4f, 0.6f, 1}, 0.5f, -1);
    car.setBodyColor2({0.1f, 0.2f, 0.3f, 1});
    car.setWindowColor({0.05f, 0.1f, 0.15f, 0.3f});
    car.setRimColor({0.7f, 0.6f, 0.5f, 1});
    car.setCaliperColor({1, 0.9f, 0.8f, 1});
    car.saveColors();
    EXPECT_EQ(store->pendingWrites(), 0);
    // Saving paint also marks the car as no longer factory. Without that 0 the next load would
    // ignore the saved colours. The fallback of 1 makes a missing key fail here.
    EXPECT_EQ(Prefs::getInt("Tester_Stock", 1), 0);
    const std::pair<const char*, float> keys[] = {
        {"_BodyColor_R", 0.2f}, {"_BodyColor_G", 0.4f}, {"_BodyColor_B", 0.6f}, {"_BodyColor2_R", 0.1f},
        {"_BodyColor2_G", 0.2f}, {"_BodyColor2_B", 0.3f}, {"_BodyGloss", 0.5f}, {"_WindowsColor_R", 0.05f},
        {"_WindowsColor_G", 0.1f}, {"_WindowsColor_B", 0.15f}, {"_WindowsColor_A", 0.3f}, {"_RimsColor_R", 0.7f},
        {"_RimsColor_G", 0.6f}, {"_RimsColor_B", 0.5f}, {"_CalipersColor_R", 1.0f}, {"_CalipersColor_G", 0.9f},
        {"_CalipersColor_B", 0.8f}};
    for (const auto& [suffix, value] : keys) {
        SCOPED_TRACE(suffix);
        // The fallback of -1 lies outside the colour and gloss values used, so a key that was
        // never written cannot pass.
        EXPECT_FLOAT_EQ(Prefs::getFloat(std::string("Tester") + suffix, -1), value);
    }
    EXPECT_FALSE(Prefs::hasKey("Tester_BodyColor_A")) << "only the glass stores an alpha";

    CarSetup& again = loadCar(0);
    // The rims were set with alpha 1 but come back with 0, because no rim alpha is stored.
    expectColor(again.getRimsColor(), {0.7f, 0.6f, 0.5f, 0}, "custom paint comes back on the next load");
    EXPECT_FLOAT_EQ(again.getBodyGloss(), 0.5f);
}

TEST_F(CarRecord, PaintingReplacesOnlyTheNamedPropertiesOfTheRenderersBlock) {
    CarSetup& car = loadCar(0);
    MeshRenderer& body = renderer("Car/Body");
    // Stands for properties that other code has put on the same slot. Painting has to merge into
    // this block; replacing it would lose the emission colour.
    MaterialPropertyBlock existing;
    existing.setColor("_EmissionColor", {0.2f, 0.3f, 0.4f, 1});
    existing.setFloat("_Highlight", 0.9f);
    body.setPropertyBlock(existing, 0);
    const MaterialPtr material = body.sharedMaterial(0);

    // The second colour goes first because setBodyColor resets _Highlight to 0.4; after that call
    // the 0.9 could no longer show that unrelated properties survive.
    car.setBodyColor2({0.3f, 0.2f, 0.1f, 1});
    expectColor(body.resolvedColor("_EmissionColor", 0), {0.2f, 0.3f, 0.4f, 1}, "a property the paint does not name stays");
    EXPECT_FLOAT_EQ(body.resolvedFloat("_Highlight", 0), 0.9f);
    expectColor(body.resolvedColor("_ColOut", 0), {0.3f, 0.2f, 0.1f, 1}, "second colour");
    expectColor(material->getColor("_ColOut"), {0.05f, 0.1f, 0.15f, 1}, "the shared material is untouched");

    // Livery 1 is applied here. The texture carries the look, so the shader colour turns white
    // while the getter still returns the orange that was passed in.
    car.setBodyColor({0.9f, 0.5f, 0.1f, 1}, 0.6f, 1);
    expectColor(body.resolvedColor("_Color", 0), Color::white(), "a livery is painted under white");
    expectColor(car.getBodyColor(), {0.9f, 0.5f, 0.1f, 1}, "while the record keeps the colour given");
    EXPECT_EQ(body.resolvedTexture("_MainTex", 0), car.mainTextures[1]);
    EXPECT_FLOAT_EQ(body.resolvedFloat("_GlossIn", 0), 0.6f);
    EXPECT_FLOAT_EQ(body.resolvedFloat("_Highlight", 0), 0.4f) << "a body colour resets the highlight";
    expectColor(body.resolvedColor("_ColIn", 0), {0.8f, 0.8f, 0.8f, 1}, "clear coat tint");
    expectColor(body.resolvedColor("_ColOut", 0), {0.3f, 0.2f, 0.1f, 1}, "the second colour stays");

    // The same colour without a livery has to undo both effects of the call before: the white tint
    // and the texture, which returns to the material's own.
    car.setBodyColor({0.9f, 0.5f, 0.1f, 1}, 0.6f, -1);
    expectColor(body.resolvedColor("_Color", 0), {0.9f, 0.5f, 0.1f, 1}, "no livery: the colour itself");
    EXPECT_EQ(body.resolvedTexture("_MainTex", 0), material->mainTexture()) << "an earlier livery does not stay on";
}

// With no listed objects the car lights slot 2 of its own body renderer. Once brakeLightTransforms
// is given, the index applies to those objects instead and the body is left alone.
TEST_F(CarRecord, BrakeLightsSwitchOnTheBodyOrOnTheListedObjects) {
    CarSetup& car = loadCar(0);
    car.brakeLightsON();
    expectColor(renderer("Car/Body").resolvedColor("_EmissionColor", 2), {0.7f, 0, 0, 0.7f}, "on, own renderer");
    car.brakeLightsOFF();
    expectColor(renderer("Car/Body").resolvedColor("_EmissionColor", 2), {0, 0, 0, 1}, "off");

    // Index 0 is used because the tail has a single material. It repeats a field of the base
    // scene, and the later value counts.
    CarSetup& listed = loadCar(0, R"(, "brakeLightTransforms": ["@/Car/Tail"], "brakeLightsMaterialIndex": 0)");
    listed.brakeLightsON();
    expectColor(renderer("Car/Tail").resolvedColor("_EmissionColor", 0), {0.7f, 0, 0, 0.7f}, "on, listed object");
    EXPECT_FALSE(renderer("Car/Body").hasPropertyBlock(0));
}

TEST_F(CarRecord, CamberCyclesOnFromTheShownValueAndIsStoredOnlyWhenSaved) {
    // A tap moves to the next step after what the wheel shows, whatever the car was loaded or set with.
    struct Case {
        const char* name;
        float shown;
        std::vector<float> taps;
    };
    // The steps are 0, 8, 16 and back to 0. The expected taps fit a value being taken as its
    // nearest step before moving on: 7 counts as 8 and goes to 16, 14 counts as 16 and goes to 0,
    // 40 also counts as 16, and -8 counts as 0 and goes to 8.
    const std::vector<Case> cases{
        {"stored default 8", 8, {16, 0, 8, 16}},
        {"stored 0", 0, {8, 16, 0}},
        {"stored 16", 16, {0, 8, 16}},
        {"an opponent's 7", 7, {16, 0}},
        {"an opponent's 14", 14, {0, 8}},
        {"out of the cycle, 40", 40, {0, 8}},
        {"negative", -8, {8, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::setFloat("Tester_CamberValueFront", c.shown);
        // Without its key the rear axle loads as the default 8, which the check after the taps
        // relies on.
        Prefs::deleteKey("Tester_CamberValueRear");
        CarSetup& car = loadCar(0);
        std::vector<float> front;
        for (size_t i = 0; i < c.taps.size(); ++i) {
            // Wheel 1 is the front axle, held in x; wheel 0 is the rear, held in y.
            car.toggleCamberValue(1);
            front.push_back(car.getCamberValue().x);
        }
        EXPECT_EQ(front, c.taps);
        EXPECT_FLOAT_EQ(car.getCamberValue().y, 8) << "the rear axle keeps its value";
    }
    // A value set from outside (the garage's random paint, a test) is where the next tap starts.
    CarSetup& car = loadCar(0);
    car.setCamberValue({0, 16});
    // The rear steps from the 16 just set round to 0, and the front keeps its 0.
    car.toggleCamberValue(0);
    EXPECT_EQ(car.getCamberValue(), (Vec2{0, 0}));
    WheelTransform& wheels = *scene().find("Car")->getComponent<WheelTransform>();
    // Puts the wheel pose out of step with the record, so that the next toggle can be seen to send
    // the pair again even though it changes neither value.
    wheels.setCamberValue(99, 99);
    car.toggleCamberValue(2);
    EXPECT_EQ(car.getCamberValue(), (Vec2{0, 0})) << "any other wheel only re-sends the pair";
    EXPECT_EQ(wheels.getCamberValue(), (Vec2{0, 0}));
    // The -8 is what the last row of the table stored; the toggles since then have not touched it.
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_CamberValueFront"), -8) << "not stored until saved";
    car.saveCamberValue();
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_CamberValueFront"), 0);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_CamberValueRear"), 0);
    EXPECT_EQ(store->pendingWrites(), 0);
}

TEST_F(CarRecord, UpgradesStepToTwentyAndStoredLevelsAreKeptInRange) {
    struct Case { float stored; float loaded; };
    // Stored levels are rounded and then held within 0 to 20: 2.6 loads as 3, 999 as 20 and -4 as
    // 0.
    const Case cases[] = {{3, 3}, {20, 20}, {999, 20}, {-4, 0}, {2.6f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::setFloat("Tester_TopSpeedUpgrade", c.stored);
        EXPECT_FLOAT_EQ(loadCar(0).getTopSpeedUpgrade(), c.loaded);
    }

    // One step below the limit, so a single upgrade reaches 20 and the next must change nothing.
    Prefs::setFloat("Tester_TopSpeedUpgrade", 19);
    Prefs::setFloat("Tester_BrakesUpgrade", 4);
    Prefs::save();
    CarSetup& car = loadCar(0);
    EXPECT_TRUE(car.canUpgradeTopSpeed());
    car.upgradeTopSpeed();
    EXPECT_FLOAT_EQ(car.getTopSpeedUpgrade(), 20);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_TopSpeedUpgrade"), 20);
    EXPECT_EQ(store->pendingWrites(), 0) << "an upgrade is saved at once";
    EXPECT_FALSE(car.canUpgradeTopSpeed());
    car.upgradeTopSpeed();
    EXPECT_FLOAT_EQ(car.getTopSpeedUpgrade(), 20) << "level 20 is the last";
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_TopSpeedUpgrade"), 20);

    car.upgradeBrakes();
    car.upgradeAcceleration();
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_BrakesUpgrade"), 5);
    // No acceleration level was stored, so its step goes from 0 to 1.
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_AccelerationUpgrade"), 1);

    // The arguments are top speed, acceleration and brakes, in that order. Saving applies the same
    // range as loading: 25 is stored as 20 and -1 as 0.
    car.saveUpgrades(1, 25, -1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_TopSpeedUpgrade"), 1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_AccelerationUpgrade"), 20);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Tester_BrakesUpgrade"), 0);
    EXPECT_EQ(store->pendingWrites(), 0);
}

TEST_F(CarRecord, OwnershipChangesAreStoredAndAResetOnlyTouchesBoughtCars) {
    CarSetup& car = loadCar(500);
    car.setOwned(true);
    EXPECT_TRUE(car.isOwned());
    EXPECT_EQ(Prefs::getInt("Tester_Owned"), 1);
    // Marks the car as custom painted, so the reset has to put the factory value 1 back as well as
    // clear the ownership. This write is still unsaved and must be committed along with the
    // reset's own.
    Prefs::setInt("Tester_Stock", 0);
    car.resetCarPurchase();
    EXPECT_EQ(Prefs::getInt("Tester_Owned", -1), 0);
    EXPECT_EQ(Prefs::getInt("Tester_Stock", -1), 1);
    EXPECT_TRUE(car.isOwned()) << "the record keeps its ownership until it is created again";
    EXPECT_EQ(store->pendingWrites(), 0);

    // The reset above left the owned key at 0; creating the car with price 0 writes it as 1 again.
    CarSetup& free = loadCar(0);
    Prefs::setInt("Tester_Stock", 0);
    Prefs::save();
    free.resetCarPurchase();
    EXPECT_EQ(Prefs::getInt("Tester_Owned"), 1) << "a free car cannot be un-bought";
    EXPECT_EQ(Prefs::getInt("Tester_Stock"), 0);
}

TEST_F(CarRecord, RandomPaintStaysInItsRangesNeverUsesTheLastLiveryAndStoresNothing) {
    CarSetup& car = loadCar(0);
    // Counted after the load, because creating a free car writes its owned key.
    const int keysBefore = static_cast<int>(store->entries().size());
    MeshRenderer& body = renderer("Car/Body");
    std::set<float> cambers;
    std::set<const Texture*> liveries;
    // A fixed seed makes the 200 draws the same on each run, so the checks that depend on a value
    // turning up cannot fail by chance.
    Random::seed(7);
    for (int i = 0; i < 200; ++i) {
        car.randomizeVisuals();
        const Color c = car.getBodyColor(), c2 = car.getBodyColor2();
        EXPECT_EQ(c.a, 1);
        // Near-black red or green is skipped, since dividing by such a small channel would make
        // the ratio useless.
        if (c.r > 0.01f && c.g > 0.01f) {
            // The second colour is the body darkened by one factor in 0.8..0.9.
            const float k = c2.r / c.r;
            EXPECT_TRUE(k >= 0.8f - 1e-4f && k <= 0.9f + 1e-4f) << k;
            EXPECT_NEAR(c2.g / c.g, k, 1e-4f);
        }
        EXPECT_GE(car.getBodyGloss(), 0.2f);
        const Color rim = car.getRimsColor(), glass = car.getWindowsColor();
        EXPECT_LE(std::max({rim.r, rim.g, rim.b}), 0.7f);
        EXPECT_LE(std::max({glass.r, glass.g, glass.b}), 0.5f);
        EXPECT_TRUE(glass.a >= 0.2f && glass.a <= 0.9f);
        const Color cal = car.getCalipersColor();
        // The scene sets no caliper colours, so these come from the component's own list.
        EXPECT_TRUE(cal == car.caliperColors[0] || cal == car.caliperColors[1] || cal == car.caliperColors[2]);
        cambers.insert(car.getCamberValue().x);
        cambers.insert(car.getCamberValue().y);
        liveries.insert(body.resolvedTexture("_MainTex", 0).get());
    }
    // Needs each of the three values to turn up in the 400 samples and no other. Random camber
    // uses steps of 7, unlike the 0, 8, 16 of the taps.
    EXPECT_EQ(cambers, (std::set<float>{0, 7, 14}));
    EXPECT_EQ(liveries.count(car.mainTextures[1].get()), 0u) << "the last livery is never drawn";
    EXPECT_EQ(liveries.count(car.mainTextures[0].get()), 1u);
    EXPECT_EQ(static_cast<int>(store->entries().size()), keysBefore);
    EXPECT_EQ(store->pendingWrites(), 0);
}

TEST_F(CarRecord, RimPaintFindsTheWheelsAgainWhenTheFirstIsGone) {
    CarSetup& car = loadCar(0);
    scene().destroy(*scene().find("Car/Wheels/FL"));
    // Completes the removal before painting, so the rim paint meets a scene in which only RR is
    // left.
    scene().flushDestroyed();
    car.setRimColor({0.1f, 0.9f, 0.1f, 1});
    // A fresh load lists two wheel meshes; after the repaint the destroyed one must be gone from
    // the list.
    EXPECT_EQ(car.getWheelMeshes().size(), 1u);
    expectColor(renderer("Car/Wheels/RR").resolvedColor("_Color", 1), {0.1f, 0.9f, 0.1f, 1}, "the remaining wheel");
}

TEST_F(CarRecord, AWrongMaterialIndexIsNamedOnLoadAndPaintsNothing) {
    // Has to exist before the load, because the error is logged while the car is being created.
    LogCapture log;
    CarSetup& car = loadCar(0, R"(, "windowMaterialIndex": 70)");
    EXPECT_TRUE(log.contains("/Car/Body [CarSetup].windowMaterialIndex: 70", LogLevel::Error));
    car.setWindowColor({1, 0, 0, 1});  // must not reach the renderer with an index it cannot hold
    // Slot 1 is the glass that the base scene points to. It must stay unpainted too: a rejected
    // index does not fall back to the usual slot.
    EXPECT_FALSE(renderer("Car/Body").hasPropertyBlock(1));
}

}  // namespace
}  // namespace cs::test
