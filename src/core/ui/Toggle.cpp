/*
 * Clicks and the setters both end in set(), which asks the group whether a switch-off is allowed,
 * stores isOn, has the group turn the others off, then redraws the mark and runs the event.
 * Enabling joins the group and disabling leaves it. The late-frame step refreshes the colour state
 * and the mark from the public fields.
 */
#include "core/ui/Toggle.h"

#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "core/ui/Graphic.h"
#include "core/ui/UiCast.h"
#include "core/ui/ToggleGroup.h"
#include "core/ui/UiSystem.h"

namespace cs {

void Toggle::describe(Fields<Toggle>& f) {
    f.add("isOn", &Toggle::isOn);
    f.add("interactable", &Toggle::interactable);
    f.add("graphic", &Toggle::graphic);
    f.add("group", &Toggle::group);
    f.add("targetGraphic", &Toggle::targetGraphic);
    f.add("colors", &Toggle::colors);
    f.add("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::OnCreate() { validateUiCalls(onValueChanged.calls, *this, "onValueChanged"); }

void Toggle::OnEnable() {
    if (ToggleGroup* g = group.get()) g->registerToggle(*this);
    state_.snap(selectableTarget(targetGraphic, object()), colors, interactable);
    showCheckMark();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group.get()) g->unregisterToggle(*this);
    state_.clear();
    state_.snap(selectableTarget(targetGraphic, object()), colors, interactable);
}

void Toggle::OnLateFrame() {
    state_.update(selectableTarget(targetGraphic, object()), colors, interactable,
                  state_.isPressed(scene().findSystem<UiSystem>(), object()), Time::unscaledDeltaTime());
    showCheckMark();  // isOn is a public field: follow it even when code writes it directly
}

void Toggle::setGroup(ToggleGroup* g) {
    // Leaves the old group before the field is overwritten, since afterwards there is no pointer
    // left to unregister from.
    if (ToggleGroup* old = group.get()) old->unregisterToggle(*this);
    group = g;
    if (g && isActiveAndEnabled()) {
        g->registerToggle(*this);
        // A toggle that arrives already on wins: the new group's other toggles go off and their
        // events run.
        if (isOn) g->notifyToggleOn(*this, true);
    }
}

void Toggle::set(bool on, bool notify) {
    if (isOn == on) return;
    ToggleGroup* g = group.get();
    if (!on && g && !g->allowSwitchOff && !g->forcingOff_) {
        // The last one on stays on: the group must always show a choice.
        bool another = false;
        for (Toggle* t : g->toggles())
            if (t != this && t->isOn) another = true;
        if (!another) return;
    }
    // Must be stored before the group is told. With A on and B clicked, B turns on and registers
    // first, so A's own set(false) finds another toggle on and is not refused.
    isOn = on;
    if (on && g) {
        g->registerToggle(*this);
        g->notifyToggleOn(*this, notify);
    }
    showCheckMark();
    // Runs after the group has settled, so in a switch from A to B, A's event (false) comes before
    // B's (true).
    if (notify) onValueChanged.invoke(isOn);
}

namespace {
// Sets the fade on the graphics of the object and, recursively, of its whole subtree.
void fadeTree(SceneObject& o, float fade) {
    for (const auto& c : o.components())
        if (auto* g = uiCast<Graphic>(c.get())) g->fade = fade;
    for (const auto& child : o.children()) fadeTree(*child, fade);
}
}  // namespace

void Toggle::showCheckMark() {
    if (SceneObject* mark = graphic.get()) fadeTree(*mark, isOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerDown(const PointerEvent& e) {
    if (isInteractable()) state_.press(e.pointerId);
}

void Toggle::OnPointerUp(const PointerEvent& e) { state_.release(e.pointerId); }

void Toggle::OnPointerClick(const PointerEvent&) {
    if (isInteractable()) setIsOn(!isOn);
}

}  // namespace cs
