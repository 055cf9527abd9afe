/*
 * Derives the scale between window pixels and canvas units, and converts points both ways with it.
 * The size, the conversions and the frame handed to layout all start from the current overlay size
 * and the canvas settings, so a window resize takes effect on the next call with nothing to
 * refresh. Enabling registers the canvas with the interface system and disabling takes it out
 * again.
 */
#include "core/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "core/render/Overlay2D.h"
#include "core/scene/Scene.h"
#include "core/ui/UiCast.h"
#include "core/ui/UiSystem.h"

namespace cs {

// For a 1920×1080 window and a 2340×1080 reference the ratios are about 0.82 and 1: Expand gives
// 0.82, Shrink gives 1, and a match of 0.5 gives their geometric mean, about 0.91. Sizes are
// raised to at least 1, which keeps the divisions and logarithms finite.
float canvasScaleFactor(Vec2 screen, Vec2 reference, float match, ScreenMatchMode mode) {
    const float w = std::max(screen.x, 1.0f) / std::max(reference.x, 1.0f);
    const float h = std::max(screen.y, 1.0f) / std::max(reference.y, 1.0f);
    if (mode == ScreenMatchMode::Expand) return std::min(w, h);
    if (mode == ScreenMatchMode::Shrink) return std::max(w, h);
    // Blending the logarithms keeps the result between the two ratios and symmetric in them.
    const float t = mathf::clamp01(match);
    return std::exp2(std::log2(w) * (1.0f - t) + std::log2(h) * t);
}

void Canvas::describe(Fields<Canvas>& f) {
    f.add("referenceResolution", &Canvas::referenceResolution);
    f.add("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f.add("screenMatchMode", &Canvas::screenMatchMode);
    f.add("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::OnEnable() {
    // One counter serves all canvases, so enabling a canvas again gives it a higher serial than
    // those already enabled.
    static long long serial = 0;
    enableSerial_ = ++serial;
    scene().system<UiSystem>().addCanvas(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = scene().findSystem<UiSystem>()) ui->removeCanvas(*this);
}

Vec2 Canvas::screenSize() const {
    const Vec2 s = scene().system<Overlay2D>().screenSize;
    return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

float Canvas::scaleFactor() const {
    return canvasScaleFactor(screenSize(), referenceResolution, matchWidthOrHeight, screenMatchMode);
}

Vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

// At scale 0.5 in a window 540 pixels high, pixel (100, 40) becomes (200, 1000): y is flipped
// before the division.
Vec2 Canvas::screenToCanvas(Vec2 screen) const {
    const float s = scaleFactor();
    return {screen.x / s, (screenSize().y - screen.y) / s};
}

Vec2 Canvas::canvasToScreen(Vec2 canvas) const {
    const float s = scaleFactor();
    return {canvas.x * s, screenSize().y - canvas.y * s};
}

UiFrame Canvas::frame() const {
    const float s = scaleFactor();
    const Vec2 screen = screenSize();
    UiFrame f;
    // Canvas units, y up → window pixels, y down.
    f.toScreen = Affine2{s, 0, 0, -s, 0, screen.y};
    f.rectMin = {0, 0};
    f.rectMax = screen / s;
    return f;
}

// Starts at the parent, since the object's own canvas must not count.
bool Canvas::isRootCanvas() const {
    for (const SceneObject* o = object().parent(); o; o = o->parent())
        if (uiFind<Canvas>(*o)) return false;
    return true;
}

}  // namespace cs
