/*
 * Turns pointer events into clicks and tint changes. Down and up events only record or drop the
 * pointer in the shared press state, which the late frame step reads to move the tint, while a
 * click event goes straight to the click call. Enabling and disabling set the tint at once instead
 * of fading it.
 */
#include "core/ui/Button.h"

#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "core/ui/UiSystem.h"

namespace cs {

void Button::describe(Fields<Button>& f) {
    f.add("interactable", &Button::interactable);
    f.add("targetGraphic", &Button::targetGraphic);
    f.add("colors", &Button::colors);
    f.add("onClick", &Button::onClick);
}

void Button::OnCreate() { validateUiCalls(onClick.calls, *this, "onClick"); }

void Button::OnEnable() { state_.snap(selectableTarget(targetGraphic, object()), colors, interactable); }

void Button::OnDisable() {
    // Presses are dropped before the tint is set, so none is carried over to the next enable.
    state_.clear();
    state_.snap(selectableTarget(targetGraphic, object()), colors, interactable);
}

void Button::OnLateFrame() {
    // Unscaled time keeps the tint moving while game time is slowed or paused.
    state_.update(selectableTarget(targetGraphic, object()), colors, interactable, isPressed(), Time::unscaledDeltaTime());
}

bool Button::isPressed() const { return state_.isPressed(scene().findSystem<UiSystem>(), object()); }

void Button::OnPointerDown(const PointerEvent& e) {
    if (isInteractable()) state_.press(e.pointerId);
}

// Released without the interactable check, so a button switched off during a press still lets go
// of its pointer.
void Button::OnPointerUp(const PointerEvent& e) { state_.release(e.pointerId); }

void Button::OnPointerClick(const PointerEvent&) { click(); }

void Button::click() {
    if (isInteractable()) onClick.invoke();
}

}  // namespace cs
