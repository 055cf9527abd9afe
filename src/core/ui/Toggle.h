#pragma once
// An on/off switch: a tap flips it (unless its group refuses to leave no toggle on), its check-mark
// graphic shows while it is on, and its value-changed event runs on every change.

#include "core/scene/Component.h"
#include "core/ui/PointerEvents.h"
#include "core/ui/Selectable.h"
#include "core/ui/UiEvent.h"

namespace cs {

class ToggleGroup;

class Toggle : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;
    void OnDisable() override;
    static void describe(Fields<Toggle>& f);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

    [[nodiscard]] bool getIsOn() const { return isOn; }
    /// Runs onValueChanged when the value changes. Switching off the only toggle that is on in a
    /// group without allowSwitchOff does nothing.
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    /// Moves the toggle into a group (nullptr: none).
    void setGroup(ToggleGroup* group);
    [[nodiscard]] bool isInteractable() const { return interactable && isActiveAndEnabled(); }

    bool isOn = false;
    bool interactable = true;
    /// The check mark: its graphics (and those of its children) show only while on.
    Ref<SceneObject> graphic;
    Ref<ToggleGroup> group;
    Ref<SceneObject> targetGraphic;
    SelectableColors colors;
    UiEvent<bool> onValueChanged;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showCheckMark();

    SelectableState state_;
};

}  // namespace cs
