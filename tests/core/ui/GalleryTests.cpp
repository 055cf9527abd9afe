// The widget gallery scene of the game's content folder: it loads without a problem, lays out at
// phone and 16:9 sizes, and its controls answer taps.

#include <gtest/gtest.h>

#include "OverlayRaster.h"
#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/ui/Button.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Slider.h"
#include "core/ui/Toggle.h"
#include "core/ui/UiSystem.h"
#include "UiTestSupport.h"

namespace cs::test {

// Owns an engine pointed at the real content folder, so these tests run against the shipped scene
// instead of inline JSON. The test component types are registered in the constructor, before a
// test can load a scene.
class Gallery : public ::testing::Test {
protected:
    Gallery() : engine(COUNTERSTEER_CONTENT_DIR) { registerUiTestTypes(); }
    Scene& load() {
        LogCapture log;
        const bool ok = engine.scenes().loadBuildList() && engine.scenes().loadSceneNow("WidgetGallery");
        EXPECT_TRUE(ok);
        EXPECT_FALSE(log.contains("", LogLevel::Warning)) << (log.lines().empty() ? "" : log.lines().front().message);
        // A failed expectation does not leave the function, so the throw keeps callers from using
        // a scene that never loaded.
        if (!ok) throw std::runtime_error("the gallery did not load");
        return *engine.activeScene();
    }
    template <class T>
    T& get(const std::string& path) {
        // Looks among inactive objects too. The path must exist and carry a T, because both
        // results are dereferenced directly.
        return *engine.activeScene()->findIncludingInactive(path)->getComponent<T>();
    }
    Engine engine;
};

TEST_F(Gallery, LoadsLaysOutAndDrawsAtPhoneAndWidescreenSizes) {
    Scene& scene = load();
    for (Vec2 size : {Vec2{1280, 720}, Vec2{2340, 1080}}) {
        SCOPED_TRACE(size.x);
        // The size is set before the frame runs, so the layout and batches read below belong to
        // this size.
        scene.system<Overlay2D>().screenSize = size;
        engine.frame(1.0f / 60);
        EXPECT_GT(scene.system<Overlay2D>().batches().size(), 50u);
        // The three cards stay on screen and apart at both sizes.
        float previousRight = 0;
        for (const char* card : {"Canvas/ButtonsCard", "Canvas/ControlsCard", "Canvas/DriveCard"}) {
            // Corner 0 is bottom-left and corner 2 top-right, in window pixels with y running
            // down. Each card must start at or right of where the previous one ended; the initial
            // 0 makes the first card's test a check against the left screen edge.
            const auto corners = get<RectTransform>(card).frame()->screenCorners();
            EXPECT_GE(corners[0].x, previousRight);
            EXPECT_LE(corners[2].x, size.x);
            EXPECT_GE(corners[2].y, 0);
            previousRight = corners[2].x;
        }
        if (!dumpDirectory().empty())
            rasterise(scene.system<Overlay2D>(), static_cast<int>(size.x), static_cast<int>(size.y))
                .writePng(dumpDirectory() + "/gallery-" + std::to_string(static_cast<int>(size.x)) + ".png");
    }
}

TEST_F(Gallery, ItsControlsAnswerTaps) {
    Scene& scene = load();
    scene.system<Overlay2D>().screenSize = {1280, 720};
    engine.frame(1.0f / 60);
    UiSystem& ui = scene.system<UiSystem>();
    // Returns the position of the pivot, which is the centre for a control whose pivot is in its
    // middle.
    auto centreOf = [&](const char* path) { return get<RectTransform>(path).screenPosition(); };

    int plays = 0;
    get<Button>("Canvas/ButtonsCard/PlayButton").onClick.addListener([&] { ++plays; });
    const Vec2 play = centreOf("Canvas/ButtonsCard/PlayButton");
    ui.pointerDown(0, play);
    ui.pointerUp(0, play);
    EXPECT_EQ(plays, 1);

    Toggle& tilt = get<Toggle>("Canvas/ControlsCard/ControlType/TiltToggle");
    Toggle& buttons = get<Toggle>("Canvas/ControlsCard/ControlType/ButtonsToggle");
    EXPECT_TRUE(buttons.isOn);
    // Only the tilt toggle is tapped, yet the other one must go off as well: the two act as a
    // single choice.
    const Vec2 t = centreOf("Canvas/ControlsCard/ControlType/TiltToggle");
    ui.pointerDown(1, t);
    ui.pointerUp(1, t);
    EXPECT_TRUE(tilt.isOn);
    EXPECT_FALSE(buttons.isOn);

    Slider& volume = get<Slider>("Canvas/ControlsCard/VolumeSliderRow/VolumeSlider");
    // The handle's track is used, not the slider's whole rect, because its left end is where the
    // value reaches 0. The tap height is halfway between corners 0 and 1.
    const auto track = get<RectTransform>("Canvas/ControlsCard/VolumeSliderRow/VolumeSlider/HandleArea").frame()->screenCorners();
    ui.pointerDown(2, {track[0].x, (track[0].y + track[1].y) / 2});
    ui.pointerUp(2, {track[0].x, (track[0].y + track[1].y) / 2});
    EXPECT_NEAR(volume.getValue(), 0.0f, 1e-3f);
}

}  // namespace cs::test
