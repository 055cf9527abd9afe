#pragma once
// What buttons, toggles and sliders share: the colour states of the graphic they drive and which
// pointers are pressing them. A member of each, not a base class.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class Graphic;
class SceneObject;
class UiSystem;

/// Tints multiplied into the target graphic's own colour.
struct SelectableColors {
    Color normal = Color::white();
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.08f;  // s of real time, so the interface still answers while the game is paused

    static void describe(Fields<SelectableColors>& f);
};

class SelectableState {
public:
    void press(int pointerId);
    void release(int pointerId);
    void clear() { pointers_.clear(); }
    /// Pressed and, for at least one pressing pointer, the pointer is still over `self`.
    [[nodiscard]] bool isPressed(const UiSystem* ui, const SceneObject& self) const;
    [[nodiscard]] bool isHeld(int pointerId) const;
    /// Moves the target's tint towards the colour of the current state.
    void update(Graphic* target, const SelectableColors& colors, bool interactable, bool pressed, float dt);
    /// Jumps to the colour of the state (on enable, and when the state must show at once).
    void snap(Graphic* target, const SelectableColors& colors, bool interactable);

private:
    std::vector<int> pointers_;
    // A linear cross-fade from `from_` to `goal_` over the fade duration.
    Color current_ = Color::white(), from_ = Color::white(), goal_ = Color::white();
    float elapsed_ = 0;
};

/// The graphic a selectable drives: the authored target's, or the first on its own object.
[[nodiscard]] Graphic* selectableTarget(const Ref<SceneObject>& authored, const SceneObject& self);

}  // namespace cs
