#pragma once
// The control-type button of the gameplay canvas: its image shows the current type, a press cycles
// to the next, and the layout moves the pedals and shows or hides the steering controls.
// Selections are 0 tilt, 1 buttons, 2 steering wheel; the store and the settings count from 1.

#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SceneObject;

class ControlChange : public Component {
public:
    static void describe(Fields<ControlChange>& f);
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The button's click: the next control type, stored and saved.
    void Pressed();
    /// Shows option `selection` and lays the controls out for it. A selection without an option
    /// (a stored type this button does not offer) falls back to tilt, the default type.
    void setCurrentSelection(int selection);
    void showControls();
    /// The settings window changed the steering method.
    void OnControlTypeChanged();

    // Anchored positions (canvas units) of the pedals in the tilt and the buttons layouts. The
    // accelerator is anchored to the bottom-right corner, brake and hand brake to the bottom-left.
    static constexpr Vec3 kTiltAccelerator{-230, 330, 0}, kTiltBrake{230, 300, 0}, kTiltHandbrake{230, 525, 0};
    static constexpr Vec3 kButtonsAccelerator{-230, 330, 0}, kButtonsBrake{1770, 300, 0}, kButtonsHandbrake{2045, 675, 0};

    std::vector<std::string> Options;  // sprite of each selectable type, in selection order
    int currentSelection = 0;           // 0 tilt, 1 buttons, 2 steering wheel
    int controlType = 1;                // 1-based, as stored
    Ref<SceneObject> PositionAcceleration, PositionDeceleration, PositionHandbrake;
    Ref<SceneObject> LeftButton, RightButton, SteeringWheel;

private:
    void subscribe();
    void unsubscribe();
    void showOption();

    bool started_ = false;
    bool subscribed_ = false;
};

}  // namespace cs
