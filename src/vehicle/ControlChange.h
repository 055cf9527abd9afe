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
    void OnDisable() override;

    /// The button's click: the next control type, stored and saved.
    void Pressed();
    void setCurrentSelection(int selection);
    void showControls();
    void OnControlTypeChanged();

    std::vector<std::string> Options;  // sprite of each selectable type, in selection order
    int currentSelection = 0;           // 0 tilt, 1 buttons, 2 steering wheel
    int controlType = 1;                // 1-based, as stored
    Ref<SceneObject> PositionAcceleration, PositionDeceleration, PositionHandbrake;
    Ref<SceneObject> LeftButton, RightButton, SteeringWheel;

private:
    bool subscribed_ = false;
};

}  // namespace cs
