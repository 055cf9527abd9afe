#include "vehicle/TouchControlsLayout.h"

#include "core/scene/SceneObject.h"
#include "core/ui/RectTransform.h"
#include "settings/SettingsManager.h"
#include "settings/TouchLayout.h"
#include "settings/TouchLayoutEditor.h"
#include "vehicle/ControlChange.h"

namespace cs {

namespace {

SceneObject* objectFor(ControlChange& c, TouchControl control) {
    switch (control) {
        case TouchControl::Gas: return c.PositionAcceleration.get();
        case TouchControl::Brake: return c.PositionDeceleration.get();
        case TouchControl::HandBrake: return c.PositionHandbrake.get();
        case TouchControl::Left: return c.LeftButton.get();
        case TouchControl::Right: return c.RightButton.get();
        case TouchControl::Wheel: return c.SteeringWheel.get();
    }
    return nullptr;
}

constexpr TouchControl kAll[] = {TouchControl::Gas,  TouchControl::Brake, TouchControl::HandBrake,
                                 TouchControl::Left, TouchControl::Right, TouchControl::Wheel};

}  // namespace

void TouchControlsLayout::describe(Fields<TouchControlsLayout>&) {}

// Before any start step, so the switch has not moved anything yet: what the scene authored.
void TouchControlsLayout::OnCreate() {
    auto* controls = getComponent<ControlChange>();
    if (!controls) return;
    for (TouchControl c : kAll) {
        SceneObject* o = objectFor(*controls, c);
        const RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        authored_.push_back({o, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta});
    }
}

void TouchControlsLayout::OnEnable() {
    SettingsManager::onSettingsChanged.subscribe(this, &TouchControlsLayout::reapply);
    TouchLayoutEditor::onLayoutChanged.subscribe(this, &TouchControlsLayout::reapply);
}

void TouchControlsLayout::OnDisable() {
    SettingsManager::onSettingsChanged.unsubscribeAll(*this);
    TouchLayoutEditor::onLayoutChanged.unsubscribeAll(*this);
}

// The switch lays its shipped layout out first and then calls apply().
void TouchControlsLayout::reapply() {
    if (auto* controls = getComponent<ControlChange>()) controls->showControls();
}

TouchControlsLayout::Authored* TouchControlsLayout::authoredOf(SceneObject* o) {
    for (Authored& a : authored_)
        if (a.object == o) return &a;
    return nullptr;
}

void TouchControlsLayout::apply(ControlChange& controls) {
    const int type = controls.currentSelection + 1;
    // A damaged stored layout reads as the shipped one, and is shown the shipped way.
    const TouchLayout layout = TouchLayout::load(type);
    const bool stored = TouchLayout::isStored(type) && !(layout == TouchLayout::shipped(type));
    for (TouchControl c : kAll) {
        SceneObject* o = objectFor(controls, c);
        RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
        const Authored* a = authoredOf(o);
        if (!rt || !a) continue;
        const TouchPlacement* p = stored ? layout.find(c) : nullptr;
        if (!p) {
            // The shipped layout: the switch has just placed the pedals of the tilt and buttons types
            // on their authored anchors; what it leaves alone goes back where the scene put it.
            rt->anchorMin = a->anchorMin, rt->anchorMax = a->anchorMax, rt->pivot = a->pivot;
            if (type > 2 || c == TouchControl::Left || c == TouchControl::Right || c == TouchControl::Wheel) rt->anchoredPosition = a->anchoredPosition;
            rt->sizeDelta = a->size;
            TouchLayout::scaleContent(*o, 1);
            continue;
        }
        TouchLayout::place(*o, *p, a->size);
    }
}

}  // namespace cs
