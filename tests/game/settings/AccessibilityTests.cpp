// The accessibility settings: the two palettes (every cue readable, the colour-blind one apart for
// every common kind of colour blindness, the switch reaching every cue in the shipped scenes with
// a second cue beside each), the stored settings and their coercion, the ACCESS page with its
// RESET and a restart, the dashboard's growth, reduced motion and the vibration strength.

#include <cmath>
#include <filesystem>
#include <map>

#include "camera/CarCameraShake.h"
#include "core/platform/DeviceServices.h"
#include "core/render/Camera.h"
#include "core/scene/SceneManager.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "game/GameScene.h"
#include "game/vehicle/DriveScene.h"
#include "settings/AccessOptions.h"
#include "settings/AccessPage.h"
#include "settings/CueTint.h"
#include "settings/DashboardScale.h"
#include "settings/Palette.h"
#include "settings/SettingsPages.h"
#include "ui/FeedbackPlate.h"

namespace cs::test {
namespace {

// The dashboard's translucent panel, over the brightest sky and the darkest road.
const Color kPanel{0.03f, 0.05f, 0.10f, 0.72f};

Color over(Color top, Color below) {
    return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a), top.b * top.a + below.b * (1 - top.a), 1};
}

float lin(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

// CIELAB of a linear-light colour (D65).
Vec3 lab(Vec3 rgb) {
    const float x = (0.4124f * rgb.x + 0.3576f * rgb.y + 0.1805f * rgb.z) / 0.9505f;
    const float y = 0.2126f * rgb.x + 0.7152f * rgb.y + 0.0722f * rgb.z;
    const float z = (0.0193f * rgb.x + 0.1192f * rgb.y + 0.9505f * rgb.z) / 1.089f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The complete forms of the three kinds of colour blindness (Machado, Oliveira and Fernandes 2009,
// severity 1), on linear light.
struct Deficiency {
    const char* name;
    float m[3][3];
};
const Deficiency kDeficiencies[] = {
    {"protanopia", {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}},
    {"deuteranopia", {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}},
    {"tritanopia", {{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}},
};

// How far apart two colours look to someone with deficiency `d` (CIE76 delta E).
float seenApart(const Deficiency& d, Color a, Color b) {
    auto seen = [&](Color c) {
        const Vec3 l{lin(c.r), lin(c.g), lin(c.b)};
        auto row = [&](int i) { return std::clamp(d.m[i][0] * l.x + d.m[i][1] * l.y + d.m[i][2] * l.z, 0.0f, 1.0f); };
        return lab({row(0), row(1), row(2)});
    };
    return (seen(a) - seen(b)).magnitude();
}

TEST(Palette, EveryCueReadsOnTheDashboardAndUnderItsInkInBothPalettes) {
    for (bool colourBlind : {false, true}) {
        for (Cue cue : kAllCues) {
            SCOPED_TRACE(std::string(cueName(cue)) + (colourBlind ? " colour-blind" : " standard"));
            const Color text = cueColor(cue, colourBlind);
            for (Color world : {Color::black(), Color::white()})
                EXPECT_GE(contrastRatio(text, over(kPanel, world)), 4.5f);
            const Color fill = cueFill(cue, colourBlind);
            EXPECT_GE(contrastRatio(inkOn(fill), fill), 4.5f);
            // The switch changes every cue.
            EXPECT_NE(text, cueColor(cue, !colourBlind));
            EXPECT_NE(fill, cueFill(cue, !colourBlind));
        }
    }
}

// Good news against bad: ahead and behind, open and locked. A difference of 20 is plain at a
// glance; the game's own green against red and gold falls to about half that for red-green
// colour blindness, which is why the second palette exists.
TEST(Palette, TheColourBlindPairsStayApartForEveryKindOfColourBlindness) {
    const std::pair<Cue, Cue> pairs[] = {{Cue::Ahead, Cue::Behind}, {Cue::Open, Cue::Locked}};
    float standardWorst = 1e9f;
    for (const Deficiency& d : kDeficiencies)
        for (auto [good, bad] : pairs) {
            SCOPED_TRACE(std::string(d.name) + " " + std::string(cueName(good)) + "/" + std::string(cueName(bad)));
            EXPECT_GE(seenApart(d, cueColor(good, true), cueColor(bad, true)), 20.0f);
            EXPECT_GE(seenApart(d, cueFill(good, true), cueFill(bad, true)), 20.0f);
            standardWorst = std::min(standardWorst, seenApart(d, cueColor(good, false), cueColor(bad, false)));
        }
    EXPECT_LT(standardWorst, 20.0f) << "the standard palette is already safe: the test no longer shows why the switch exists";
}

TEST(Palette, TheSwitchIsStoredAndAnnouncedOnlyWhenItChanges) {
    auto store = PreferenceStore::openInMemory();
    Prefs::install(store.get());
    int heard = 0;
    const Event::Handle h = Palette::onPaletteChanged.subscribe([&] { ++heard; });
    EXPECT_FALSE(Palette::colourBlind());
    Palette::setColourBlind(true);
    Palette::setColourBlind(true);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(Prefs::getInt("ColourBlindPalette"), 1);
    EXPECT_EQ(cueColor(Cue::Ahead), cueColor(Cue::Ahead, true));
    Palette::setColourBlind(false);
    EXPECT_EQ(heard, 2);
    Palette::onPaletteChanged.unsubscribe(h);
    Prefs::install(nullptr);
}

TEST(AccessOptions, StoredValuesOutOfRangeReadAsTheNearestAllowed) {
    auto store = PreferenceStore::openInMemory();
    Prefs::install(store.get());
    struct Case {
        const char* what;
        std::function<void()> write;
        int scale;
        float strength;
    };
    const Case cases[] = {
        {"nothing stored", [] {}, 100, 0.75f},
        {"a scale too large", [] { Prefs::setInt("DashboardScale", 400); }, 150, 0.75f},
        {"a scale too small", [] { Prefs::setInt("DashboardScale", 20); }, 100, 0.75f},
        {"a scale of the wrong type", [] { Prefs::setString("DashboardScale", "big"); }, 100, 0.75f},
        {"a strength below zero", [] { Prefs::setFloat("HapticsStrength", -3); }, 100, 0.0f},
        {"a strength above one", [] { Prefs::setFloat("HapticsStrength", 9); }, 100, 1.0f},
        {"a strength not a number", [] { Prefs::setFloat("HapticsStrength", std::nanf("")); }, 100, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::deleteKey("DashboardScale");
        Prefs::deleteKey("HapticsStrength");
        c.write();
        EXPECT_EQ(AccessOptions::dashboardScalePercent(), c.scale);
        EXPECT_FLOAT_EQ(AccessOptions::hapticsStrength(), c.strength);
    }
    Prefs::install(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The ACCESS page

constexpr const char* kWindowScene = R"({ "scene": "Test", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow" } ] } ] })";

class AccessPageTest : public GameScene {
protected:
    AccessPageTest() { writeContent("templates/ui/SettingsWindow.json", repoFile("content/templates/ui/SettingsWindow.json")); }

    void open() {
        load(kWindowScene);
        frames(1);
        SettingsPages* pages = scene().findIncludingInactive("Canvas/SettingsWindow")->getComponent<SettingsPages>();
        ASSERT_NE(pages, nullptr);
        pages->showPage(pages->pageIndex("ACCESS"));
        frames(1);
    }
    void click(const std::string& path) {
        SceneObject* o = scene().find("Canvas/SettingsWindow/AccessPage/" + path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<Button>()->click();
    }
    // Which option of a row is ticked, or -1 for none, -2 for more than one.
    int ticked(const std::string& row) {
        int found = -1;
        for (int i = 0; i < 4; ++i)
            if (active("Canvas/SettingsWindow/AccessPage/" + row + "/Option" + std::to_string(i) + "/Check")) found = found == -1 ? i : -2;
        return found;
    }
};

TEST_F(AccessPageTest, ChoicesApplyAtOnceAreSavedAndOneResetPutsAllFourBack) {
    open();
    EXPECT_EQ(ticked("ColoursRow"), 0);
    EXPECT_EQ(ticked("DashboardRow"), 0);
    EXPECT_EQ(ticked("MotionRow"), 0);
    EXPECT_EQ(ticked("HapticsRow"), 1);
    click("ColoursRow/Option1");
    click("DashboardRow/Option3");
    click("MotionRow/Option1");
    click("HapticsRow/Option0");
    expectSaved("the ACCESS page's choices");
    EXPECT_TRUE(Palette::colourBlind());
    EXPECT_EQ(AccessOptions::dashboardScalePercent(), 150);
    EXPECT_TRUE(AccessOptions::reducedMotion());
    EXPECT_FLOAT_EQ(AccessOptions::hapticsStrength(), 0.4f);
    EXPECT_EQ(ticked("ColoursRow"), 1);
    EXPECT_EQ(ticked("DashboardRow"), 3);
    EXPECT_EQ(ticked("MotionRow"), 1);
    EXPECT_EQ(ticked("HapticsRow"), 0);
    // The page's preview is in the palette chosen.
    EXPECT_EQ(scene().find("Canvas/SettingsWindow/AccessPage/ColoursRow/Ahead")->getComponent<Text>()->getColor(),
              cueColor(Cue::Ahead, true));

    // What the GENERAL page holds is not this page's to reset.
    Prefs::setInt(prefkeys::kVibration, 1);
    Prefs::save();
    click("ResetButton");
    expectSaved("RESET");
    EXPECT_FALSE(Palette::colourBlind());
    EXPECT_EQ(AccessOptions::dashboardScalePercent(), 100);
    EXPECT_FALSE(AccessOptions::reducedMotion());
    EXPECT_FLOAT_EQ(AccessOptions::hapticsStrength(), 0.75f);
    EXPECT_EQ(ticked("ColoursRow"), 0);
    EXPECT_EQ(ticked("DashboardRow"), 0);
    EXPECT_EQ(ticked("MotionRow"), 0);
    EXPECT_EQ(ticked("HapticsRow"), 1);
    EXPECT_EQ(Prefs::getInt(prefkeys::kVibration), 1);
}

TEST_F(AccessPageTest, TheSettingsSurviveARestart) {
    const std::filesystem::path file = content / "prefs.db";
    {
        auto onDisk = PreferenceStore::open(file);
        Prefs::install(onDisk.get());
        open();
        click("ColoursRow/Option1");
        click("DashboardRow/Option2");
        click("MotionRow/Option1");
        click("HapticsRow/Option2");
        Prefs::install(store.get());
    }
    auto reopened = PreferenceStore::open(file);
    Prefs::install(reopened.get());
    open();
    EXPECT_EQ(ticked("ColoursRow"), 1);
    EXPECT_EQ(ticked("DashboardRow"), 2);
    EXPECT_EQ(ticked("MotionRow"), 1);
    EXPECT_EQ(ticked("HapticsRow"), 2);
    EXPECT_EQ(AccessOptions::dashboardScalePercent(), 130);
    EXPECT_FLOAT_EQ(AccessOptions::hapticsStrength(), 1.0f);
    Prefs::install(store.get());
}

// ---------------------------------------------------------------------------------------------
// The shipped scenes

class ShippedCues : public GameScene {
protected:
    ShippedCues() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

Color colourOf(const CueTint& t) {
    if (const Text* text = t.getComponent<Text>(); text && t.role != "fill") return text->getColor();
    return t.getComponent<Image>()->getColor();
}

// Words beside a colour: a text on the element itself or on what it is laid out with.
bool hasWords(const SceneObject& o) {
    const SceneObject* around = o.parent() ? o.parent() : &o;
    for (const Text* t : around->getComponentsInChildren<Text>(true))
        if (!t->getText().empty()) return true;
    return false;
}

TEST_F(ShippedCues, ThePaletteSwitchRecoloursEveryCueAndNoneIsToldByColourAlone) {
    ASSERT_TRUE(engine.scenes().loadBuildList());
    std::map<std::string, int> perScene;
    for (const char* name : {"MainMenu", "Game"}) {
        SCOPED_TRACE(name);
        Palette::setColourBlind(false);
        ASSERT_TRUE(engine.scenes().loadSceneNow(name));
        frames(1);
        std::vector<CueTint*> tints = scene().findObjectsOfType<CueTint>(true);
        perScene[name] = static_cast<int>(tints.size());
        // Everything shown, as each is at some time in the game.
        for (CueTint* t : tints)
            for (SceneObject* o = &t->object(); o; o = o->parent()) o->setActive(true);
        std::vector<Color> before;
        for (CueTint* t : tints) before.push_back(colourOf(*t));
        Palette::setColourBlind(true);
        for (size_t i = 0; i < tints.size(); ++i) {
            SCOPED_TRACE(tints[i]->object().path());
            EXPECT_NE(colourOf(*tints[i]), before[i]) << "the switch did not reach it";
            EXPECT_TRUE(hasWords(tints[i]->object())) << "only its colour tells what it means";
        }
    }
    // The garage's locked and open tags and track cards, the wrong-way sign, the page's preview.
    EXPECT_GE(perScene["MainMenu"], 6);
    EXPECT_GE(perScene["Game"], 4);

    // What the game colours itself: the brake lights.
    Palette::setColourBlind(false);
    ASSERT_TRUE(engine.scenes().loadSceneNow("Game"));
    frames(1);
    EXPECT_NE(cueFill(Cue::Brake), cueFill(Cue::Brake, true));
}

// ---------------------------------------------------------------------------------------------
// The dashboard's growth

constexpr const char* kDashboard = R"({ "scene": "Test", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas", "screenMatchMode": 1 } ], "children": [
    { "name": "Dash", "components": [ { "type": "DashboardScale",
        "elements": ["@/Canvas/Speed", "@/Canvas/Upper", "@/Canvas/Lower"], "keepClear": ["@/Canvas/Button", "@/Canvas/Message"] } ] },
    { "name": "Speed", "rect": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 36], "sizeDelta": [380, 170] },
      "components": [ { "type": "Image" } ] },
    { "name": "Upper", "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [40, -150], "sizeDelta": [450, 96] },
      "components": [ { "type": "Image" } ] },
    { "name": "Lower", "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [40, -260], "sizeDelta": [450, 80] },
      "components": [ { "type": "Image" } ] },
    { "name": "Button", "active": false, "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [700, -150], "sizeDelta": [96, 96] },
      "components": [ { "type": "Image" } ] },
    { "name": "Message", "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, 80], "sizeDelta": [1200, 230] },
      "components": [ { "type": "Image" } ] } ] } ] })";

class DashboardGrowth : public GameScene {
protected:
    DashboardScale& start(int percent) {
        AccessOptions::setDashboardScale(percent);
        load(kDashboard);
        frames(1);
        return *scene().find("Canvas/Dash")->getComponent<DashboardScale>();
    }
    float scaleOf(const char* name) { return scene().find(std::string("Canvas/") + name)->transform().localScale().x; }
};

// The speed panel has room for all of it. The upper panel could grow to 141 % before it met a button
// (hidden or not, it may show), but the lower one meets a message box at 114 %: grown that far, the
// upper one would lie over it, so it gives way to 117 %.
TEST_F(DashboardGrowth, EachElementGrowsAboutItsAnchorAsFarAsItFits) {
    struct Case {
        int percent;
        float speed, upper, lower;
    };
    for (const Case& c : {Case{100, 1, 1, 1}, Case{115, 1.15f, 1.15f, 1.14f}, Case{150, 1.5f, 1.17f, 1.14f}}) {
        SCOPED_TRACE(c.percent);
        DashboardScale& d = start(c.percent);
        EXPECT_NEAR(scaleOf("Speed"), c.speed, 0.005f);
        EXPECT_NEAR(scaleOf("Upper"), c.upper, 0.005f);
        EXPECT_NEAR(scaleOf("Lower"), c.lower, 0.005f);
        EXPECT_FLOAT_EQ(d.scaleOf(*scene().find("Canvas/Lower")), scaleOf("Lower"));
        // About the anchor: the offset from the corner grows with the element (by the local offset;
        // the anchored position stays the authored one, for what else moves it).
        const SceneObject* upper = scene().find("Canvas/Upper");
        EXPECT_EQ(upper->getComponent<RectTransform>()->anchoredPosition, (Vec2{40, -150}));
        EXPECT_NEAR(40 + upper->transform().localPosition().x, 40 * scaleOf("Upper"), 1e-3f);
        EXPECT_NEAR(-150 + upper->transform().localPosition().y, -150 * scaleOf("Upper"), 1e-3f);
    }
    // A change of the setting applies at once, back to the authored layout at 100%.
    AccessOptions::setDashboardScale(100);
    EXPECT_FLOAT_EQ(scaleOf("Speed"), 1.0f);
    EXPECT_EQ(scene().find("Canvas/Upper")->transform().localPosition(), (Vec3{0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Reduced motion and the vibration strength, on a real car

class CarComfort : public DriveScene {};

TEST_F(CarComfort, ReducedMotionStopsTheSpeedJitterOfTheCamera) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full");
        AccessOptions::setReducedMotion(reduced);
        DriftController& car = spawn("Hatch.json", true, 0,
                                     R"(, {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8], "components": [{"type": "Camera"}]})");
        ASSERT_NE(car.getComponent<CarCameraShake>(), nullptr);
        SceneObject* cam = scene().find("Main Camera");
        const Vec3 rest = cam->transform().localPosition();
        float moved = 0;
        for (int i = 0; i < 20; ++i) {
            stepAt(car, 100, 1);
            moved = std::max(moved, (cam->transform().localPosition() - rest).magnitude());
        }
        if (reduced) EXPECT_EQ(moved, 0.0f);
        else EXPECT_GT(moved, 0.001f);
    }
}

TEST_F(CarComfort, CollisionsVibrateAtTheChosenStrength) {
    HeadlessDeviceServices device;
    Device::install(&device);
    Prefs::setInt(prefkeys::kVibration, 1);
    DriftController& car = spawn("Hatch.json", true, 0, R"(, {"name": "Settings", "components": [{"type": "SettingsManager"}]})");
    for (float strength : {0.4f, 1.0f, 0.0f}) {
        SCOPED_TRACE(strength);
        AccessOptions::setHapticsStrength(strength);
        const size_t before = device.vibrations().size();
        step(2.1f);  // past the two seconds between vibrations
        car.OnCollisionEnter(Collision{});
        if (strength > 0) {
            ASSERT_EQ(device.vibrations().size(), before + 1);
            EXPECT_FLOAT_EQ(device.vibrationStrengths().back(), strength);
        } else {
            EXPECT_EQ(device.vibrations().size(), before);
        }
    }
    Device::install(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The feedback message's plate

constexpr const char* kFeedback = R"({ "scene": "Test", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Plate", "active": false, "rect": { "sizeDelta": [10, 10] }, "components": [ { "type": "Image", "color": [0, 0, 0, 0.7] } ] },
    { "name": "Feedback", "active": false, "rect": { "anchoredPosition": [0, 80], "sizeDelta": [1200, 230] },
      "components": [ { "type": "Text", "fontSize": 84 }, { "type": "FeedbackPlate", "plate": "@/Canvas/Plate" } ] } ] } ] })";

TEST_F(AccessPageTest, TheFeedbackPlateShowsFitsAndFadesWithTheMessage) {
    load(kFeedback);
    frames(1);
    SceneObject* feedback = scene().findIncludingInactive("Canvas/Feedback");
    SceneObject* plate = scene().findIncludingInactive("Canvas/Plate");
    Text* text = feedback->getComponent<Text>();
    struct Case {
        const char* message;
        float alpha;
    };
    for (const Case& c : {Case{"X5", 1}, Case{"NEW BEST TIME! +500\n1ST +1000", 0.5f}}) {
        SCOPED_TRACE(c.message);
        text->setText(c.message);
        text->setAlpha(c.alpha);
        feedback->setActive(true);
        frames(1);
        ASSERT_TRUE(plate->activeSelf());
        const RectTransform* rt = plate->getComponent<RectTransform>();
        EXPECT_NEAR(rt->sizeDelta.x, text->preferredWidth() + 96, 1.0f);
        EXPECT_NEAR(rt->sizeDelta.y, std::min(230.0f, text->preferredHeight() + 28), 1.0f);
        EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 80}));
        EXPECT_NEAR(plate->getComponent<Image>()->getColor().a, 0.7f * c.alpha, 1e-4f);
        feedback->setActive(false);
        EXPECT_FALSE(plate->activeSelf());
    }
}

}  // namespace
}  // namespace cs::test
