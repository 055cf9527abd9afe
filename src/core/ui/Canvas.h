#pragma once
// The root of an interface: a screen-filling rect measured in canvas units, scaled from a reference
// resolution to the window. With the default (2340×1080, matching the height) one unit is
// window height / 1080 pixels whatever the window, so a wider window gives more units at the sides.
// Expand scales by the smaller ratio instead, so the whole reference always fits: a window
// narrower than 2340×1080 (16:9, 4:3) gets more units at the top rather than fewer at the sides,
// and what is laid out for the reference width stays apart.
//
// Canvas space: origin at the bottom-left corner of the window, x right, y up, in canvas units; the
// canvas is referenceResolution.y units tall when matching the height. Canvases draw in
// sortingOrder (higher on top; equal orders in the order they were enabled), each element over its
// parent and later siblings over earlier ones. A Canvas below another canvas adds nothing: its
// object is laid out and drawn as part of the outer one.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/ui/RectTransform.h"

namespace cs {

/// How the scale follows the window: a blend of the width and height ratios, or the smaller of
/// them (Expand: the reference fits inside), or the larger (Shrink: the window fits inside it).
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class Canvas : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    static void describe(Fields<Canvas>& f);

    /// Window pixels per canvas unit.
    [[nodiscard]] float scaleFactor() const;
    /// The window in canvas units.
    [[nodiscard]] Vec2 size() const;
    /// The window (or offscreen target) in pixels.
    [[nodiscard]] Vec2 screenSize() const;
    /// Window pixels (origin top left, y down) ↔ canvas units (origin bottom left, y up).
    [[nodiscard]] Vec2 screenToCanvas(Vec2 screen) const;
    [[nodiscard]] Vec2 canvasToScreen(Vec2 canvas) const;
    [[nodiscard]] UiFrame frame() const;
    /// False for a canvas nested in another (it is then a plain element of the outer one).
    [[nodiscard]] bool isRootCanvas() const;
    /// Enable order, for sorting canvases of equal sortingOrder.
    [[nodiscard]] long long enableSerial() const { return enableSerial_; }

    Vec2 referenceResolution{2340, 1080};
    /// 0 scales by the width ratio, 1 by the height ratio, between: a logarithmic blend.
    float matchWidthOrHeight = 1.0f;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    int sortingOrder = 0;

private:
    long long enableSerial_ = 0;
};

/// The scale factor a canvas would use for a window size (pixels per canvas unit).
[[nodiscard]] float canvasScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight,
                                      ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);

}  // namespace cs
