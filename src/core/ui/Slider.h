#pragma once
// A slider: a value between minValue and maxValue set by pressing or dragging along its track, shown
// by a fill rect and a handle whose anchors follow the value. The track is the handle's parent rect
// (or the fill's parent, or the slider's own rect).

#include "core/scene/Component.h"
#include "core/ui/PointerEvents.h"
#include "core/ui/Selectable.h"
#include "core/ui/UiEvent.h"

namespace cs {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Component, public PointerDownHandler, public PointerUpHandler, public PointerDragHandler {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;
    void OnDisable() override;
    static void describe(Fields<Slider>& f);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;

    [[nodiscard]] float getValue() const { return value; }
    /// Clamps (and rounds, with wholeNumbers); runs onValueChanged when the value changes.
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    /// The value as a fraction of the range, 0..1.
    [[nodiscard]] float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }
    [[nodiscard]] bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<SceneObject> fillRect;
    Ref<SceneObject> handleRect;
    bool interactable = true;
    Ref<SceneObject> targetGraphic;  // empty: the handle's graphic
    SelectableColors colors;
    UiEvent<float> onValueChanged;

private:
    void set(float v, bool notify);
    [[nodiscard]] float clampValue(float v) const;
    void updateVisuals();
    void dragTo(Vec2 screen);
    [[nodiscard]] SceneObject* track() const;
    [[nodiscard]] const Ref<SceneObject>& tintTarget() const { return targetGraphic ? targetGraphic : handleRect; }

    SelectableState state_;
    int dragPointer_ = -1;
    float grabOffset_ = 0;  // along the track, fraction: where on the handle it was grabbed
};

}  // namespace cs
