/*
 * Turns pointer presses and drags into a clamped value, and turns that value into anchor positions
 * for the fill and handle. A press either stores where the handle was grabbed or jumps straight to
 * the pressed point; later drags from the same pointer go through dragTo, setNormalizedValue and
 * set, which clamps, stores, redraws and then notifies. The late-frame pass repeats the redraw and
 * updates the tint. dragPointer_ holds the pointer that owns the drag, or -1 when there is none.
 */
#include "core/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "core/ui/RectTransform.h"
#include "core/ui/UiCast.h"
#include "core/ui/UiSystem.h"

namespace cs {

void Slider::describe(Fields<Slider>& f) {
    f.add("minValue", &Slider::minValue);
    f.add("maxValue", &Slider::maxValue);
    f.add("value", &Slider::value);
    f.add("wholeNumbers", &Slider::wholeNumbers);
    f.add("direction", &Slider::direction);
    f.add("fillRect", &Slider::fillRect);
    f.add("handleRect", &Slider::handleRect);
    f.add("interactable", &Slider::interactable);
    f.add("targetGraphic", &Slider::targetGraphic);
    f.add("colors", &Slider::colors);
    f.add("onValueChanged", &Slider::onValueChanged);
}

void Slider::OnCreate() {
    validateUiCalls(onValueChanged.calls, *this, "onValueChanged");
    // Assigns directly instead of going through set, so bringing the starting value into range
    // runs no listener.
    value = clampValue(value);
    updateVisuals();
}

void Slider::OnEnable() { state_.snap(selectableTarget(tintTarget(), object()), colors, interactable); }

void Slider::OnDisable() {
    state_.clear();
    dragPointer_ = -1;
    state_.snap(selectableTarget(tintTarget(), object()), colors, interactable);
}

// A value written directly shows up here without being clamped or announced; normalizedValue
// limits only the drawn position to 0..1.
void Slider::OnLateFrame() {
    updateVisuals();  // value is a public field: follow it even when code writes it directly
    state_.update(selectableTarget(tintTarget(), object()), colors, interactable, dragPointer_ >= 0,
                  Time::unscaledDeltaTime());
}

// The bounds are sorted first because std::clamp needs lo <= hi and minValue may be the larger.
// NaN would pass through the clamp, so every non-finite input, +infinity included, becomes the
// lower bound.
float Slider::clampValue(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Also works for an inverted range: with minValue 10, maxValue 0 and value 7.5 it gives -2.5 / -10
// = 0.25. A range of almost zero returns 0 to avoid the division.
float Slider::normalizedValue() const {
    if (std::fabs(maxValue - minValue) < 1e-9f) return 0;
    return mathf::clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    // Compares after clamping and rounding, so dragging within one whole-number step sends no
    // repeated events. The value is stored before the listeners run, so they read the new one.
    if (v == value) return;
    value = v;
    updateVisuals();
    if (notify) onValueChanged.invoke(value);
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    auto setAxis = [vertical](Vec2& v, float x) { (vertical ? v.y : v.x) = x; };
    if (SceneObject* f = fillRect.get())
        if (auto* r = uiFind<RectTransform>(*f)) {
            // At t = 0.25 a normal fill spans 0..0.25, and a reversed one spans 0.75..1 with its
            // handle at 0.75. The cross axis keeps its anchors.
            setAxis(r->anchorMin, reversed ? 1 - t : 0);
            setAxis(r->anchorMax, reversed ? 1 : t);
        }
    if (SceneObject* h = handleRect.get())
        if (auto* r = uiFind<RectTransform>(*h)) {
            setAxis(r->anchorMin, reversed ? 1 - t : t);
            setAxis(r->anchorMax, reversed ? 1 - t : t);
        }
}

SceneObject* Slider::track() const {
    if (SceneObject* h = handleRect.get(); h && h->parent()) return h->parent();
    if (SceneObject* f = fillRect.get(); f && f->parent()) return f->parent();
    return &object();
}

void Slider::OnPointerDown(const PointerEvent& e) {
    if (!isInteractable()) return;
    state_.press(e.pointerId);
    dragPointer_ = e.pointerId;
    grabOffset_ = 0;
    // Grabbing the handle keeps the point it was grabbed at under the finger; a press on the track
    // jumps the handle there.
    if (SceneObject* h = handleRect.get(); h && e.hit && (e.hit == h || e.hit->isDescendantOf(*h))) {
        // The handle's centre goes through screen space into the track's space, so both points are
        // compared in the same units. If a mapping fails, the offset stays 0.
        std::optional<UiFrame> tf = uiFrameOf(*track());
        std::optional<UiFrame> hf = uiFrameOf(*h);
        Vec2 press, centre;
        if (tf && hf && tf->toLocal(e.position, press) && tf->toLocal(hf->toScreen.apply((hf->rectMin + hf->rectMax) * 0.5f), centre)) {
            const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
            const float len = vertical ? tf->size().y : tf->size().x;
            if (len > 0) grabOffset_ = ((vertical ? press.y - centre.y : press.x - centre.x)) / len;
        }
        return;
    }
    dragTo(e.position);
}

void Slider::OnPointerDrag(const PointerEvent& e) {
    if (e.pointerId == dragPointer_ && isInteractable()) dragTo(e.position);
}

void Slider::OnPointerUp(const PointerEvent& e) {
    state_.release(e.pointerId);
    if (e.pointerId == dragPointer_) dragPointer_ = -1;
}

void Slider::dragTo(Vec2 screen) {
    std::optional<UiFrame> f = uiFrameOf(*track());
    Vec2 p;
    if (!f || !f->toLocal(screen, p)) return;
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const float len = vertical ? f->size().y : f->size().x;
    if (len <= 0) return;
    // The offset is measured along the unreversed axis, so it comes off before the flip. On a
    // 200-unit track, a handle centred at 100 and grabbed at 110 stores 0.05; dragging to 130
    // gives 0.65 - 0.05 = 0.6, putting the centre at 120.
    float t = ((vertical ? p.y - f->rectMin.y : p.x - f->rectMin.x)) / len - grabOffset_;
    t = mathf::clamp01(t);
    if (reversed) t = 1 - t;
    setNormalizedValue(t);
}

}  // namespace cs
