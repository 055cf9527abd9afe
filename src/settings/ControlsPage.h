#pragma once
// The settings window's CONTROLS page: one row per driving action with its key and its pad button,
// the tilt and stick tuning, RE-CENTRE and RESET. Every change goes to ControlSettings at once.
//
// Tapping a key (or pad) cell starts a capture: the cell reads "PRESS A KEY" ("PRESS A BUTTON")
// and the next key (pad button or trigger) pressed is taken. Escape, or tapping the cell again,
// cancels; a key another action has is refused and the message line names that action. While a
// capture runs the page takes the back press for itself, so Escape does not also close the window.
//
// Found by name below the page: "Bindings"/<action>/"Key" and "Pad" (Buttons with a "Text" child),
// "Tuning"/<row>/"Less", "More", "Value" ("TiltDeadZone", "TiltCurve", "PadDeadZone"),
// "Tuning"/"TiltCentre"/"Value" and "Recentre", "Message", "ResetButton".

#include <array>
#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"
#include "settings/ControlSettings.h"

namespace cs {

class Button;
class Image;
class Text;

class ControlsPage : public Component {
public:
    static void describe(Fields<ControlsPage>& f);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;

    /// Starts taking the next key (or pad control, `pad`) for `action`; a second call for the same
    /// cell cancels.
    void beginCapture(ControlAction action, bool pad);
    void cancelCapture();
    [[nodiscard]] bool capturing() const { return capturing_; }
    /// Shows the settings' current values on every row.
    void refresh();
    [[nodiscard]] const std::string& message() const { return message_; }

    // Steps of the − and + buttons.
    float tiltDeadZoneStep = 0.01f;  // g
    float tiltCurveStep = 0.1f;
    float padDeadZoneStep = 0.05f;
    Color cellColor{0.133f, 0.188f, 0.302f, 1.0f};     // the cells' slate
    Color captureColor{0.082f, 0.396f, 0.753f, 1.0f};  // a capturing cell, dark enough for white text

private:
    struct Cell {
        Ref<Button> button;
        Ref<Text> text;
    };
    void takeInput();
    void finishCapture(const std::string& refusal);
    void show(const std::string& message);

    std::array<Cell, kControlActionCount> keys_{}, pads_{};
    Ref<Text> tiltDeadZone_, tiltCurve_, tiltCentre_, padDeadZone_, message_text_;
    bool capturing_ = false;
    bool capturingPad_ = false;
    ControlAction captureAction_ = ControlAction::Accelerate;
    long long captureFrame_ = -1;   // the frame the capture began: its own input is not taken
    std::string message_;
};

}  // namespace cs
