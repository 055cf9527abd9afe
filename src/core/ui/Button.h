#pragma once
// A button: runs its click event when a pointer goes down and comes up on it while it is
// interactable, and tints its target graphic while pressed or disabled.
//
//     button->onClick.addListener([this] { closeMessageDialog(); });
//     button->onClick.removeAllListeners();   // the calls bound in the scene stay

#include "core/scene/Component.h"
#include "core/ui/PointerEvents.h"
#include "core/ui/Selectable.h"
#include "core/ui/UiEvent.h"

namespace cs {

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;
    void OnDisable() override;
    static void describe(Fields<Button>& f);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

    /// Clicks it from code (a key or game pad press): the same checks as a tap.
    void click();
    [[nodiscard]] bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    void setInteractable(bool on) { interactable = on; }
    [[nodiscard]] bool isPressed() const;

    bool interactable = true;
    /// The object whose graphic is tinted; empty: this object's.
    Ref<SceneObject> targetGraphic;
    SelectableColors colors;
    UiEvent<> onClick;

private:
    SelectableState state_;
};

}  // namespace cs
