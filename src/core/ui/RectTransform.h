#pragma once
// Layout of an interface element inside its parent's rect, in canvas units (see Canvas.h):
// anchors (fractions of the parent rect), a pivot (fraction of the own rect), the pivot's offset from
// the anchor point (anchoredPosition) and the size beyond the anchors' span (sizeDelta).
//
//     anchor rect   = parent rect at anchorMin .. anchorMax
//     size          = anchor rect size + sizeDelta
//     pivot point   = lerp(anchor rect min, max, pivot) + anchoredPosition (+ the Transform's local x, y)
//
// Canvas units have their origin at the bottom left, y up. The object's Transform still counts: its
// local rotation turns the element about its pivot (positive z is counter-clockwise on screen), its
// local scale scales it, and its local position is an extra offset in canvas units, so animators
// written against transforms work on interface elements too. An object below a canvas without a
// RectTransform fills its parent. In scene files the component is written as the object key "rect".

#include <array>
#include <optional>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/ui/Affine2.h"

namespace cs {

class Canvas;

/// Where an element is this frame: its rect in its own space and the map from there to the window.
struct UiFrame {
    Affine2 toScreen;           // own space (canvas units, origin at the pivot, y up) → window pixels
    Vec2 rectMin, rectMax;      // the rect in own space
    [[nodiscard]] Vec2 size() const { return rectMax - rectMin; }
    [[nodiscard]] Vec2 toScreenPoint(Vec2 local) const { return toScreen.apply(local); }
    /// Window point → own space; false when the element is collapsed to nothing.
    bool toLocal(Vec2 screen, Vec2& local) const;
    [[nodiscard]] bool contains(Vec2 screen) const;
    /// Bottom-left, top-left, top-right, bottom-right, in window pixels.
    [[nodiscard]] std::array<Vec2, 4> screenCorners() const;
};

class RectTransform : public Component {
public:
    static void describe(Fields<RectTransform>& f);

    void setAnchoredPosition(Vec2 p) { anchoredPosition = p; }
    /// The x and y of a 3D position (z has no meaning on a flat canvas).
    void setAnchoredPosition(const Vec3& p) { anchoredPosition = {p.x, p.y}; }
    [[nodiscard]] Vec3 anchoredPosition3D() const { return {anchoredPosition.x, anchoredPosition.y, 0}; }
    /// Sets both anchors to one point.
    void setAnchor(Vec2 a) { anchorMin = anchorMax = a; }

    /// This frame's placement, or nothing when the object is not below a canvas.
    [[nodiscard]] std::optional<UiFrame> frame() const;
    /// Current size in canvas units (sizeDelta plus what the anchors span).
    [[nodiscard]] Vec2 rectSize() const;
    /// The pivot in window pixels (origin top left, y down).
    [[nodiscard]] Vec2 screenPosition() const;
    [[nodiscard]] bool containsScreenPoint(Vec2 screen) const;
    /// The root canvas this element is drawn on, or nullptr.
    [[nodiscard]] Canvas* canvas() const;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // canvas units
    Vec2 sizeDelta{100, 100};     // canvas units
};

/// The frame of a child laid out in `parent` by `rect` (nullptr: stretched over the parent) and `t`.
[[nodiscard]] UiFrame childFrame(const UiFrame& parent, const RectTransform* rect, const Transform& t);
/// The frame of any object below a canvas (the canvas object itself included), or nothing.
[[nodiscard]] std::optional<UiFrame> uiFrameOf(const SceneObject& object);
/// The outermost canvas at or above `object`, or nullptr.
[[nodiscard]] Canvas* rootCanvasOf(const SceneObject& object);

}  // namespace cs
