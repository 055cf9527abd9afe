#pragma once
// The display page of the settings window: the frame-rate cap (30, 60, or the display's own rate),
// the render scale of the 3D scene (50 % to 100 % of each side of the screen; the interface always
// at full size) and the automatic step-down of the quality. Each change applies at once and is
// stored at once; RESET puts the three back. It lives beside the settings manager and finds its
// controls on the page by name:
//
//     FrameRate/Cap30, FrameRate/Cap60, FrameRate/CapDisplay
//     RenderScale/Scale50 ... RenderScale/Scale100 (one per step of kRenderScaleSteps)
//     AutoQuality/AutoButton (its "Text" says ON or OFF), ResetButton
//
// The chosen button of a row is marked by its colour and by its "Underline" child, so the choice
// does not rest on colour alone.

#include <array>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class Button;

class DisplaySettings : public Component {
public:
    static void describe(Fields<DisplaySettings>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    /// The stored settings, coerced: what the app applies before its first scene and every scene's
    /// page shows.
    struct Values {
        int frameRateCap = 60;  // 30, 60, or 0 for the display's rate
        int renderScale = 100;  // percent of each side of the screen, one of kRenderScaleSteps
        int autoQuality = 1;    // 1: step the quality down when frames stay slow
    };
    [[nodiscard]] static Values stored();
    /// Hands `v` to the renderer and the window (from the next frame on).
    static void apply(const Values& v);
    /// The values last applied, in any scene.
    [[nodiscard]] static const Values& current();

    void setFrameRateCap(int hz);
    void setRenderScale(int percent);
    void setAutoQuality(bool on);
    /// The next smaller render scale step, applied and stored; false at the smallest.
    static bool stepRenderScaleDown();
    /// Frame rate, render scale and automatic quality back to their defaults.
    void reset();
    void updateUI();

    static constexpr std::array<int, 5> kRenderScaleSteps{50, 67, 75, 85, 100};
    static constexpr std::array<int, 3> kFrameRateCaps{30, 60, 0};

    static inline DisplaySettings* ins = nullptr;

    Ref<SceneObject> page;  // the DISPLAY page of the settings window

private:
    void changed(const Values& v);
    void playClick() const;

    std::array<Ref<Button>, kFrameRateCaps.size()> capButtons;
    std::array<Ref<Button>, kRenderScaleSteps.size()> scaleButtons;
    Ref<Button> autoButton, resetButton;
};

}  // namespace cs
