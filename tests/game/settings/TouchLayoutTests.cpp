// The player's touch layout: what the editor refuses, how the stored form reads back (and falls
// back when damaged), that a stored layout survives a restart and puts the controls at the same
// fractions of the safe area at every screen shape, and the editor itself driven by pointer drags
// in the shipped gameplay scene.

#include <cmath>
#include <filesystem>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/Overlay2D.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/RectTransform.h"
#include "core/ui/UiSystem.h"
#include "game/GameScene.h"
#include "settings/SettingsManager.h"
#include "settings/TouchLayout.h"
#include "settings/TouchLayoutEditor.h"

namespace cs::test {
namespace {

// Builds on the shipped layout of the type, so the other controls stay where they ship. The scale
// multiplies both width and height. Nothing is checked here: the result may overlap or leave the
// screen, which the tests below rely on. The control must belong to the type, as the result of
// find() is used without a check.
TouchLayout moved(int type, TouchControl c, Vec2 centre, float scale = 1) {
    TouchLayout l = TouchLayout::shipped(type);
    TouchPlacement p = *l.find(c);
    p.centre = centre;
    p.size = p.size * scale;
    l.set(p);
    return l;
}

TEST(TouchLayout, RefusesWhatWouldLeaveTheScreenOrCoverAControlOrTheDashboard) {
    struct Case {
        const char* name;
        int type;
        TouchControl control;
        Vec2 centre;  // fraction of the safe area; {-1, -1}: where it ships
        float scale;
        const char* problem;  // empty: accepted
    };
    // The message starts with the control that was moved and then names the one it hits. The brake
    // put on the accelerator therefore reads "BRAKE WOULD COVER GAS", not the other way round.
    const Case cases[] = {
        {"shipped tilt", 1, TouchControl::Gas, {-1, -1}, 1, ""},
        {"shipped buttons", 2, TouchControl::Gas, {-1, -1}, 1, ""},
        {"shipped wheel", 3, TouchControl::Gas, {-1, -1}, 1, ""},
        {"a free spot", 2, TouchControl::Gas, {0.6f, 0.45f}, 1, ""},
        {"grown where it ships", 1, TouchControl::Gas, {-1, -1}, 1.3f, ""},
        {"grown past the corner", 1, TouchControl::Gas, {-1, -1}, TouchLayout::kMaxScale, "GAS WOULD LEAVE THE SCREEN"},
        {"past the right edge", 1, TouchControl::Gas, {0.99f, 0.3f}, 1, "GAS WOULD LEAVE THE SCREEN"},
        {"under the bottom edge", 2, TouchControl::Brake, {0.5f, 0.05f}, 1, "BRAKE WOULD LEAVE THE SCREEN"},
        {"on the accelerator", 2, TouchControl::Brake, {0.9f, 0.3f}, 1, "BRAKE WOULD COVER GAS"},
        {"grown over its neighbour", 2, TouchControl::Right, {-1, -1}, 1.5f, "RIGHT WOULD COVER LEFT"},
        {"in the top bar", 1, TouchControl::HandBrake, {0.5f, 0.9f}, 1, "HANDBRAKE WOULD COVER THE DASHBOARD"},
        {"on the lap times", 2, TouchControl::Left, {0.1f, 0.6f}, 1, "LEFT WOULD COVER THE DASHBOARD"},
        {"on the speed panel", 1, TouchControl::Brake, {0.5f, 0.15f}, 1, "BRAKE WOULD COVER THE DASHBOARD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchLayout l = TouchLayout::shipped(c.type);
        // A negative x alone selects the shipped centre, and y is then ignored. In {-1, -1} with
        // scale 1.5 the control grows in place, so its size is the one thing that changed.
        const Vec2 centre = c.centre.x < 0 ? l.find(c.control)->centre : c.centre;
        l = moved(c.type, c.control, centre, c.scale);
        EXPECT_EQ(l.problem(c.control), c.problem);
    }
}

// TEST_F takes the suite name from its fixture class. This empty class gives the storage tests a
// name of their own while they use the preference store of GameScene.
class TouchLayoutStore : public GameScene {};

TEST_F(TouchLayoutStore, ReadsBackWhatItStoredAndKeepsTheShippedLayoutAsNoKey) {
    const TouchLayout l = moved(2, TouchControl::Gas, {0.6f, 0.45f}, 1.3f);
    l.store();
    EXPECT_EQ(store->pendingWrites(), 0) << "saved at once";
    const TouchLayout back = TouchLayout::load(2);
    // Must stop the test on a mismatch: the loop indexes both lists by the length of l, and a
    // shorter list read back would be read past its end.
    ASSERT_EQ(back.placements().size(), l.placements().size());
    for (size_t i = 0; i < l.placements().size(); ++i) {
        // Compared within a tolerance because the layout is stored as text, and a float written in
        // decimals need not come back bit for bit.
        EXPECT_NEAR(back.placements()[i].centre.x, l.placements()[i].centre.x, 1e-4f);
        EXPECT_NEAR(back.placements()[i].size.y, l.placements()[i].size.y, 1e-4f);
    }
    EXPECT_FALSE(TouchLayout::isStored(1)) << "each type has its own layout";
    // Type 2 still has the moved layout under its key here, so this shows that storing the shipped
    // layout removes an existing key rather than merely writing none.
    TouchLayout::shipped(2).store();
    EXPECT_FALSE(TouchLayout::isStored(2));
    // Puts a key back first, otherwise resetAll() would have nothing to remove and the check after
    // it would pass without it.
    l.store();
    TouchLayout::resetAll();
    EXPECT_FALSE(TouchLayout::isStored(2));
}

TEST_F(TouchLayoutStore, ADamagedValueFallsBackToTheShippedLayoutWithOneLogLine) {
    const std::string good = moved(2, TouchControl::Gas, {0.6f, 0.45f}).format();
    // Well-formed text with a bad meaning: the brake sits on the accelerator, the spot the first
    // test expects to be refused. Loading must check the layout as well as parse it.
    const std::string overlapping = moved(2, TouchControl::Brake, {0.9f, 0.3f}).format();
    // The spot is accepted at full size, so the size, 0.3 of the shipped one, is what makes this
    // value unusable.
    const std::string tiny = moved(2, TouchControl::Gas, {0.6f, 0.45f}, 0.3f).format();
    // Entries are separated by ';'. The tail cut at the first ';' keeps that separator, so a
    // replacement first entry can be put straight in front of it and the remaining entries stay
    // intact.
    const std::string cases[] = {
        "",
        "garbage",
        good + ";",                                                   // an empty entry
        good.substr(0, good.find(';')),                               // one control of five
        good + ";GAS:0.6,0.45,0.1,0.3",                               // twice
        "WHEEL:0.2,0.3,0.19,0.42" + good.substr(good.find(';')),      // not a control of this type
        "GAS:0.6,0.45,0.1" + good.substr(good.find(';')),             // three numbers
        "GAS:nan,0.45,0.1,0.3" + good.substr(good.find(';')),         // not finite
        "GAS:0.6,0.45,0.1,0.3x" + good.substr(good.find(';')),        // trailing letters
        overlapping,
        tiny,
    };
    for (const std::string& value : cases) {
        SCOPED_TRACE(value);
        Prefs::setString("TouchLayout2", value);
        // A new capture for each value, so the count of 1 belongs to this load and warnings from
        // earlier values do not add up.
        LogCapture log;
        EXPECT_EQ(TouchLayout::load(2), TouchLayout::shipped(2));
        EXPECT_EQ(log.count("TouchLayout2 is unusable", LogLevel::Warning), 1);
    }
    // Replaces the last damaged string under the same key by a number, so the load meets a value
    // of the wrong type instead of a bad text.
    Prefs::setFloat("TouchLayout2", 3);  // stored with another type
    LogCapture log;
    EXPECT_EQ(TouchLayout::load(2), TouchLayout::shipped(2));
    EXPECT_EQ(log.count("TouchLayout2 is unusable", LogLevel::Warning), 1);
    Prefs::deleteKey("TouchLayout2");
    keepStored();
}

// The shipped gameplay scene with its settings window.
class ShippedTouch : public GameScene {
protected:
    ShippedTouch() {
        // The tests work on a copy of the shipped content, so files they create there, such as
        // prefs.db, stay out of the original directory.
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // The control type is written before the scene loads, and a test that wants a stored layout in
    // place from the start must store it before this call. The checks are EXPECT because ASSERT
    // needs a function returning void. The screen size comes after the load, as it is set on a
    // system of the loaded scene.
    Scene& startGame(int controlType) {
        Prefs::setInt("ControlType", controlType);
        Prefs::save();
        EXPECT_TRUE(engine.scenes().loadBuildList());
        EXPECT_TRUE(engine.scenes().loadSceneNow("Game"));
        scene().system<Overlay2D>().screenSize = {2340, 1080};
        frames(1);
        return scene();
    }
    /// The centre of an element in window pixels.
    Vec2 centreOf(const std::string& path) {
        SceneObject* o = scene().find(path);
        EXPECT_TRUE(o) << path;
        // EXPECT does not end the function, so this return keeps a wrong path from being
        // dereferenced below.
        if (!o) return {};
        const auto c = uiFrameOf(*o)->screenCorners();
        // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre.
        return (c[0] + c[2]) * 0.5f;
    }
    /// Where a fraction of the safe area is on the screen now, in window pixels.
    Vec2 screenOfFraction(Vec2 fraction) {
        // The canvas size is read at each call, so the result follows a screen size changed
        // between two calls.
        const Canvas* canvas = scene().find("VehicleCanvas")->getComponent<Canvas>();
        return canvas->canvasToScreen(TouchLayout::toCanvas(fraction, canvas->size()));
    }
    // Goes the way a player does: settings window, touch tab, edit button. The Game scene must be
    // loaded first, and it can be called again after the editor was closed.
    TouchLayoutEditor& openEditor() {
        SettingsManager::ins->showSettingsWindow(false);
        scene().find("GameCanvas/SettingsWindow/Tabs/TabTouch")->getComponent<Button>()->click();
        scene().find("GameCanvas/SettingsWindow/TouchPage/EditButton")->getComponent<Button>()->click();
        return *scene().findIncludingInactive("GameCanvas/SettingsWindow/TouchEditor")->getComponent<TouchLayoutEditor>();
    }
    // Moves in four equal steps. From x 100 to x 500 the moves land on 200, 300, 400 and 500, so
    // the pointer is already at its end when it is released.
    void drag(int pointer, Vec2 from, Vec2 to) {
        UiSystem& ui = scene().system<UiSystem>();
        ui.pointerDown(pointer, from);
        for (int i = 1; i <= 4; ++i) ui.pointerMove(pointer, from + (to - from) * (i / 4.0f));
        ui.pointerUp(pointer, to);
    }
    static constexpr const char* kPreview = "GameCanvas/SettingsWindow/TouchEditor/Controls/";
};

// 4:3 tablets, 16:9, a 20:9 phone and 21:9, and 800x480: the screen-shape test's shapes.
const Vec2 kScreens[] = {{1024, 768}, {2048, 1536}, {800, 480}, {1280, 720}, {2340, 1080}, {2520, 1080}};

TEST_F(ShippedTouch, AStoredLayoutSurvivesARestartAndKeepsItsFractionsAtEveryShape) {
    const std::filesystem::path file = content / "prefs.db";
    const TouchLayout layout = moved(2, TouchControl::Gas, {0.62f, 0.45f}, 1.25f);
    {
        // The inner block ends the first store's life before the file is opened again, so the
        // layout can come back from the file alone.
        auto disk = PreferenceStore::open(file);
        Prefs::install(disk.get());
        layout.store();
        // Prefs was given a bare pointer to disk, which dies at the closing brace, so it is
        // pointed back at the fixture's store before that.
        Prefs::install(store.get());
    }
    auto reopened = PreferenceStore::open(file);
    Prefs::install(reopened.get());
    // The order matters: this assignment destroys the old store, so Prefs must already use the new
    // one. Moving the owner does not move the store itself, so the pointer installed above stays
    // valid.
    store = std::move(reopened);
    Scene& s = startGame(2);
    for (Vec2 screen : kScreens) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
        s.system<Overlay2D>().screenSize = screen;
        // Read after the screen size is set, since the factor differs by shape. It turns window
        // pixels into canvas units: at a factor of 2, a control 300 pixels wide counts as 150
        // units.
        const float scale = s.find("VehicleCanvas")->getComponent<Canvas>()->scaleFactor();
        for (const TouchPlacement& p : layout.placements()) {
            const std::string path = std::string("VehicleCanvas/") + TouchLayout::objectOf(p.control);
            const Vec2 at = centreOf(path), want = screenOfFraction(p.centre);
            EXPECT_NEAR(at.x, want.x, 0.5f) << path;
            EXPECT_NEAR(at.y, want.y, 0.5f) << path;
            const auto c = uiFrameOf(*s.find(path))->screenCorners();
            // Centres follow the fraction of the current safe area, but sizes are fractions of one
            // reference area. A control therefore keeps its width in units on a wider screen
            // instead of stretching.
            EXPECT_NEAR((c[2].x - c[0].x) / scale, p.size.x * TouchLayout::kReferenceSafe.x, 0.5f) << path << " keeps its size in units";
        }
    }
}

TEST_F(ShippedTouch, TheEditorRefusesAnOverlapMovesAndResizesByDragAndPinchAndAppliesOnDone) {
    Scene& s = startGame(2);
    TouchLayoutEditor& editor = openEditor();
    ASSERT_TRUE(editor.isOpen());
    // A copy, not a reference, because the editor's layout changes below. It serves as the shipped
    // placement for both refusals and for the pinch.
    const TouchPlacement gas = *editor.layout().find(TouchControl::Gas);
    const std::string gasPath = std::string(kPreview) + "GAS";

    // Onto the brake: refused, back where it was, and told why.
    drag(0, centreOf(gasPath), centreOf(std::string(kPreview) + "BRAKE"));
    // Exact equality on purpose: a refused drag must bring back the old placement itself, not one
    // computed again from pixels.
    EXPECT_EQ(*editor.layout().find(TouchControl::Gas), gas);
    EXPECT_EQ(editor.message(), "GAS WOULD COVER BRAKE");
    // Off the right edge: refused too.
    drag(0, centreOf(gasPath), centreOf(gasPath) + Vec2{200, 0});
    EXPECT_EQ(*editor.layout().find(TouchControl::Gas), gas);
    EXPECT_EQ(editor.message(), "GAS WOULD LEAVE THE SCREEN");

    // To a free spot: it stays there, at that fraction of the safe area.
    const Vec2 spot = screenOfFraction({0.6f, 0.45f});
    // The control is grabbed at its centre, so its centre ends where the pointer does. Grabbed
    // elsewhere, it would need the offset added.
    drag(0, centreOf(gasPath), spot);
    EXPECT_NEAR(editor.layout().find(TouchControl::Gas)->centre.x, 0.6f, 1e-3f);
    EXPECT_NEAR(editor.layout().find(TouchControl::Gas)->centre.y, 0.45f, 1e-3f);
    // An accepted move also clears the last refusal, and the editor shows its hint again.
    EXPECT_EQ(editor.message(), editor.hint);

    // The corner handle outwards: larger, about the same centre.
    const float before = editor.layout().find(TouchControl::Gas)->size.x;
    const Vec2 handle = centreOf(gasPath + "/Handle");
    // The handle's distance from the centre sets the size: a handle 100 pixels away is pulled to
    // 120, and the control grows by 1.2.
    drag(0, handle, spot + (handle - spot) * 1.2f);
    EXPECT_NEAR(editor.layout().find(TouchControl::Gas)->size.x / before, 1.2f, 0.02f);
    // Two fingers closing in: smaller, and never below the smallest size.
    UiSystem& ui = s.system<UiSystem>();
    ui.pointerDown(0, spot);
    ui.pointerDown(1, spot + Vec2{300, 0});
    // The gap shrinks from 300 to 30 pixels, a tenth. From 1.2 times the shipped size that would
    // give 0.12, so the result stops at kMinScale, measured against the shipped size and not the
    // size before the pinch.
    ui.pointerMove(1, spot + Vec2{30, 0});
    ui.pointerUp(1, spot + Vec2{30, 0});
    ui.pointerUp(0, spot);
    EXPECT_NEAR(editor.layout().find(TouchControl::Gas)->size.x / gas.size.x, TouchLayout::kMinScale, 1e-3f);

    // DONE: stored, and the dashboard's accelerator is there at once.
    s.find("GameCanvas/SettingsWindow/TouchEditor/DoneButton")->getComponent<Button>()->click();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_TRUE(TouchLayout::isStored(2));
    const Vec2 dash = centreOf("VehicleCanvas/Accelerate");
    EXPECT_NEAR(dash.x, spot.x, 0.5f);
    EXPECT_NEAR(dash.y, spot.y, 0.5f);

    // CANCEL forgets a move; DEFAULT then DONE is the shipped layout again, stored as no key.
    openEditor();
    drag(0, centreOf(gasPath), screenOfFraction({0.62f, 0.5f}));
    s.find("GameCanvas/SettingsWindow/TouchEditor/CancelButton")->getComponent<Button>()->click();
    // Still 0.6 from the earlier DONE, not the 0.62 of the cancelled drag.
    EXPECT_NEAR(TouchLayout::load(2).find(TouchControl::Gas)->centre.x, 0.6f, 1e-3f);
    openEditor();
    s.find("GameCanvas/SettingsWindow/TouchEditor/DefaultButton")->getComponent<Button>()->click();
    s.find("GameCanvas/SettingsWindow/TouchEditor/DoneButton")->getComponent<Button>()->click();
    EXPECT_FALSE(TouchLayout::isStored(2));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(s.find("VehicleCanvas/Accelerate")->getComponent<RectTransform>()->anchorMin, (Vec2{1, 0})) << "the shipped anchors again";
}

TEST_F(ShippedTouch, ResetLayoutRestoresEveryTypeAndTheDashboardAtOnce) {
    // Layouts are stored for two types while the game runs with type 1, so the reset must also
    // clear the type that is not in play.
    moved(1, TouchControl::Brake, {0.45f, 0.45f}).store();
    moved(2, TouchControl::Gas, {0.6f, 0.45f}).store();
    Scene& s = startGame(1);
    // The reference is held across the reset, so the checks below see the same element moved in
    // place, without loading the scene again.
    const RectTransform& brake = *s.find("VehicleCanvas/Decelerate")->getComponent<RectTransform>();
    EXPECT_NEAR(brake.anchorMin.x, 0.45f, 1e-3f) << "placed by the stored layout at start";
    SettingsManager::ins->showSettingsWindow(false);
    s.find("GameCanvas/SettingsWindow/Tabs/TabTouch")->getComponent<Button>()->click();
    s.find("GameCanvas/SettingsWindow/TouchPage/ResetButton")->getComponent<Button>()->click();
    EXPECT_FALSE(TouchLayout::isStored(1));
    EXPECT_FALSE(TouchLayout::isStored(2));
    // A stored layout puts the centre fraction into the anchors, 0.45 here. The shipped brake
    // hangs from the corner (0, 0) by an offset in units, so both anchor and offset have to come
    // back.
    EXPECT_EQ(brake.anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(brake.anchoredPosition, (Vec2{230, 300}));
    EXPECT_EQ(textOf("GameCanvas/SettingsWindow/TouchPage/StatusText"), "DEFAULT LAYOUT RESTORED");
    SettingsManager::ins->closeSettingsWindow();
}

}  // namespace
}  // namespace cs::test
