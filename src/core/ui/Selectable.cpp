/*
 * Tracks which pointers hold a control and fades its graphic's tint between the normal, pressed
 * and disabled colours. Owners report presses and releases, ask whether the control counts as
 * pressed, and pass that answer to the per-frame update.
 */
#include "core/ui/Selectable.h"

#include <algorithm>

#include "core/scene/SceneObject.h"
#include "core/ui/Graphic.h"
#include "core/ui/UiCast.h"
#include "core/ui/UiSystem.h"

namespace cs {

void SelectableColors::describe(Fields<SelectableColors>& f) {
    f.add("normal", &SelectableColors::normal);
    f.add("pressed", &SelectableColors::pressed);
    f.add("disabled", &SelectableColors::disabled);
    f.add("fadeDuration", &SelectableColors::fadeDuration);
}

void SelectableState::press(int pointerId) {
    if (!isHeld(pointerId)) pointers_.push_back(pointerId);
}

void SelectableState::release(int pointerId) { std::erase(pointers_, pointerId); }

bool SelectableState::isHeld(int pointerId) const {
    return std::find(pointers_.begin(), pointers_.end(), pointerId) != pointers_.end();
}

bool SelectableState::isPressed(const UiSystem* ui, const SceneObject& self) const {
    // Without an interface system there is no hit to check, so any held pointer counts. Otherwise
    // a held pointer that slides off stops counting until it returns.
    if (!ui) return !pointers_.empty();
    for (int id : pointers_) {
        const SceneObject* hit = ui->pointerHit(id);
        if (hit && (hit == &self || hit->isDescendantOf(self))) return true;
    }
    return false;
}

namespace {
Color goal(const SelectableColors& c, bool interactable, bool pressed) {
    // Disabled wins even while a pointer is held.
    if (!interactable) return c.disabled;
    return pressed ? c.pressed : c.normal;
}
}  // namespace

void SelectableState::update(Graphic* target, const SelectableColors& colors, bool interactable, bool pressed, float dt) {
    const Color g = goal(colors, interactable, pressed);
    if (!(g == goal_)) {
        // Starting from the colour on show avoids a jump when the state flips mid-fade: halfway
        // from 1 to 0.78 it turns back from 0.89, over a full duration.
        from_ = current_;
        goal_ = g;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    const float t = colors.fadeDuration > 0 ? mathf::clamp01(elapsed_ / colors.fadeDuration) : 1.0f;
    current_ = t >= 1 ? goal_ : Color::lerp(from_, goal_, t);
    if (target) target->tint = current_;
}

void SelectableState::snap(Graphic* target, const SelectableColors& colors, bool interactable) {
    // Making all three equal keeps the next update from starting a fade if the state is unchanged.
    // Held pointers are kept.
    current_ = from_ = goal_ = goal(colors, interactable, false);
    elapsed_ = 0;
    if (target) target->tint = current_;
}

Graphic* selectableTarget(const Ref<SceneObject>& authored, const SceneObject& self) {
    // An authored object without a graphic gives nullptr; there is no fallback to `self`.
    const SceneObject* o = authored ? authored.get() : &self;
    for (const auto& c : o->components())
        if (auto* g = uiCast<Graphic>(c.get())) return g;
    return nullptr;
}

}  // namespace cs
