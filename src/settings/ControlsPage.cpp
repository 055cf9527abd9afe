/*
 * Wires the page's buttons to ControlSettings and runs the capture that turns the next press into
 * a binding. Creation finds the widgets by path and attaches the listeners; a tap on a cell then
 * opens a capture, and the frame update feeds it until a press is taken, refused or cancelled.
 * Only one capture runs at a time, and the same state decides how the cells are drawn. The back
 * handler is registered while the page is enabled so that a capture can keep the back press for
 * itself.
 */
#include "settings/ControlsPage.h"

#include <cmath>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "flow/BackNavigation.h"

namespace cs {

namespace {

const char* const kHint = "TAP A KEY OR BUTTON TO CHANGE IT";

// Returns null for a missing object or component and adds its path to the list, so the page
// carries on with what it has and one warning can name all the gaps.
template <class T>
T* componentAt(SceneObject& root, const std::string& path, std::string& missing) {
    SceneObject* o = root.find(path);
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) missing += (missing.empty() ? "" : ", ") + path;
    return c;
}

// Accepts a null button, so a cell whose button is missing simply gets no text.
Text* textBelow(Button* b) {
    SceneObject* o = b ? b->object().find("Text") : nullptr;
    return o ? o->getComponent<Text>() : nullptr;
}

}  // namespace

void ControlsPage::describe(Fields<ControlsPage>& f) {
    f.add("tiltDeadZoneStep", &ControlsPage::tiltDeadZoneStep);
    f.add("tiltCurveStep", &ControlsPage::tiltCurveStep);
    f.add("padDeadZoneStep", &ControlsPage::padDeadZoneStep);
    f.add("cellColor", &ControlsPage::cellColor);
    f.add("captureColor", &ControlsPage::captureColor);
}

void ControlsPage::OnCreate() {
    SceneObject& root = object();
    std::string missing;
    for (const ControlSettings::ActionInfo& a : ControlSettings::actions()) {
        const size_t i = static_cast<size_t>(a.action);
        const std::string row = "Bindings/" + std::string(a.inputName) + "/";
        for (bool pad : {false, true}) {
            Cell& cell = (pad ? pads_ : keys_)[i];
            cell.button = componentAt<Button>(root, row + (pad ? "Pad" : "Key"), missing);
            cell.text = textBelow(cell.button.get());
            if (Button* b = cell.button.get()) {
                const ControlAction action = a.action;
                b->onClick.addListener(*this, [this, action, pad] { beginCapture(action, pad); });
            }
        }
    }
    // Member pointers let one listener body serve the three tuning rows. The listener copies the
    // whole struct, since the array below is gone once OnCreate() returns.
    struct Stepper {
        const char* row;
        Ref<Text>* value;
        void (ControlSettings::*set)(float);
        float (ControlSettings::*get)() const;
        float ControlsPage::*step;
    };
    const Stepper steppers[] = {
        {"TiltDeadZone", &tiltDeadZone_, &ControlSettings::setTiltDeadZone, &ControlSettings::tiltDeadZone, &ControlsPage::tiltDeadZoneStep},
        {"TiltCurve", &tiltCurve_, &ControlSettings::setTiltCurve, &ControlSettings::tiltCurve, &ControlsPage::tiltCurveStep},
        {"PadDeadZone", &padDeadZone_, &ControlSettings::setPadDeadZone, &ControlSettings::padDeadZone, &ControlsPage::padDeadZoneStep},
    };
    for (const Stepper& s : steppers) {
        const std::string row = std::string("Tuning/") + s.row + "/";
        *s.value = componentAt<Text>(root, row + "Value", missing);
        for (int sign : {-1, 1}) {
            Button* b = componentAt<Button>(root, row + (sign < 0 ? "Less" : "More"), missing);
            if (!b) continue;
            b->onClick.addListener(*this, [this, s, sign] {
                // Using another control abandons a pending capture, so a later key press is not
                // bound by surprise.
                cancelCapture();
                if (ControlSettings* c = ControlSettings::ins) {
                    // Whole steps, so repeated taps land on round values whatever float error says.
                    const float step = this->*s.step;
                    // Snaps to the step's grid: 0.034 less a step of 0.01 is 0.024, or 2.4 steps,
                    // which rounds to 2 and gives 0.02. The limits are left to the setter's clamp.
                    const float next = std::round(((c->*s.get)() + static_cast<float>(sign) * step) / step) * step;
                    (c->*s.set)(next);
                }
                refresh();
            });
        }
    }
    tiltCentre_ = componentAt<Text>(root, "Tuning/TiltCentre/Value", missing);
    if (Button* b = componentAt<Button>(root, "Tuning/TiltCentre/Recentre", missing))
        b->onClick.addListener(*this, [this] {
            cancelCapture();
            if (ControlSettings* c = ControlSettings::ins) {
                c->recentre();
                // Shown after the cancel, which would otherwise replace it with the hint.
                show("STRAIGHT IS NOW HOW YOU HOLD THE DEVICE");
            }
            refresh();
        });
    if (Button* b = componentAt<Button>(root, "ResetButton", missing))
        b->onClick.addListener(*this, [this] {
            cancelCapture();
            if (ControlSettings* c = ControlSettings::ins) {
                c->resetToDefaults();
                show("CONTROLS ARE BACK TO THEIR DEFAULTS");
            }
            refresh();
        });
    message_text_ = componentAt<Text>(root, "Message", missing);
    if (!missing.empty())
        Log::warning("Settings", root.path() + " [ControlsPage]: the page lacks " + missing + "; those controls do nothing");
    if (!ControlSettings::ins)
        Log::warning("Settings", root.path() + " [ControlsPage]: the scene has no ControlSettings; the page cannot change anything");
}

void ControlsPage::OnEnable() {
    // An empty message makes refresh() put the hint back, so a refusal from the last visit does
    // not linger.
    message_.clear();
    refresh();
    BackNavigation::add(this, [this] {
        // Returning false leaves the back press to other handlers; true claims it, even when the
        // capture goes on.
        if (!capturing_) return false;
        // Escape and the back button cancel; another back press (a remapped pause key, the pad's
        // Start) is left to the capture to take or refuse.
        if (Input::getKeyDown(Key::Escape) || Input::getKeyDown(Key::Back)) cancelCapture();
        return true;
    });
}

void ControlsPage::OnDisable() {
    // A hidden page must not keep a capture open, or it would still be waiting when the page is
    // shown again.
    cancelCapture();
    BackNavigation::remove(this);
}

void ControlsPage::OnDestroy() { BackNavigation::remove(this); }

void ControlsPage::OnFrame() {
    if (!capturing_) return;
    // Dispatch this frame's back press now, while this page's handler is the newest: it must not
    // also close the window or pause the race.
    BackNavigation::poll();
    // Tested again because the poll may have run the back handler, which can cancel the capture.
    if (capturing_) takeInput();
}

void ControlsPage::beginCapture(ControlAction action, bool pad) {
    // Worked out before the cancel clears the state it compares. Tapping the capturing cell just
    // cancels; tapping a different cell moves the capture there.
    const bool same = capturing_ && captureAction_ == action && capturingPad_ == pad;
    cancelCapture();
    if (same || !ControlSettings::ins) return;
    capturing_ = true;
    capturingPad_ = pad;
    captureAction_ = action;
    captureFrame_ = Time::frameCount();
    const std::string what = std::string(ControlSettings::info(action).caption);
    if (pad && Input::gamepadCount() == 0) show("CONNECT A GAME PAD, THEN PRESS A BUTTON FOR " + what);
    else show(std::string(pad ? "PRESS A PAD BUTTON FOR " : "PRESS A KEY FOR ") + what + " (ESCAPE CANCELS)");
    refresh();
}

void ControlsPage::cancelCapture() {
    // Without this early return, any call with no capture running would overwrite a refusal or a
    // reset message with the hint.
    if (!capturing_) return;
    capturing_ = false;
    show(kHint);
    refresh();
}

void ControlsPage::takeInput() {
    // The press that opened the capture is still down-this-frame here and would be bound at once.
    if (Time::frameCount() == captureFrame_) return;
    // Checked ahead of both scans, so Escape and Back cancel a pad capture too and this page can
    // never bind them.
    if (Input::getKeyDown(Key::Escape) || Input::getKeyDown(Key::Back)) {
        cancelCapture();
        return;
    }
    ControlSettings* settings = ControlSettings::ins;
    if (!settings) {
        cancelCapture();
        return;
    }
    if (capturingPad_) {
        // The scan skips value 0, and the lowest value wins when two controls go down in one
        // frame. With nothing pressed the capture stays open for the next frame.
        for (int i = 1; i < kPadControlCount; ++i) {
            const auto c = static_cast<PadControl>(i);
            if (Input::getPadControlDown(c)) return finishCapture(settings->setPad(captureAction_, c));
        }
        return;
    }
    for (int i = 1; i < kKeyCount; ++i) {
        const auto k = static_cast<Key>(i);
        if (Input::getKeyDown(k)) return finishCapture(settings->setKey(captureAction_, k));
    }
}

void ControlsPage::finishCapture(const std::string& refusal) {
    // A refusal ends the capture too, so the player taps the cell again to retry. The flag is
    // cleared before refresh() so the cell shows its binding, and cancelCapture() is avoided
    // because its hint would hide the refusal.
    capturing_ = false;
    show(refusal.empty() ? std::string(kHint) : refusal);
    refresh();
}

void ControlsPage::show(const std::string& message) {
    // Kept even when the page has no message text, so message() still reports it.
    message_ = message;
    if (message_text_) message_text_->setText(message_);
}

void ControlsPage::refresh() {
    const ControlSettings* c = ControlSettings::ins;
    for (const ControlSettings::ActionInfo& a : ControlSettings::actions()) {
        const size_t i = static_cast<size_t>(a.action);
        for (bool pad : {false, true}) {
            Cell& cell = (pad ? pads_ : keys_)[i];
            const bool taking = capturing_ && captureAction_ == a.action && capturingPad_ == pad;
            // Without settings a cell keeps the text it had, though the capture prompt and the
            // colour below are still applied.
            if (cell.text) {
                if (taking) cell.text->setText(pad ? "PRESS A BUTTON" : "PRESS A KEY");
                else if (c) cell.text->setText(pad ? c->padCaption(a.action) : c->keyCaption(a.action));
            }
            if (Image* img = cell.button ? cell.button->getComponent<Image>() : nullptr) img->color = taking ? captureColor : cellColor;
        }
    }
    if (!c) return;
    if (tiltDeadZone_) tiltDeadZone_->setText(format::fixed(c->tiltDeadZone(), 2) + " G");
    if (tiltCurve_) tiltCurve_->setText(c->tiltCurve() <= 0.0f ? std::string("LINEAR") : format::fixed(c->tiltCurve(), 1));
    // Stored as a fraction and shown as a percentage: 0.15 reads "15%".
    if (padDeadZone_) padDeadZone_->setText(format::fixed(c->padDeadZone() * 100.0f, 0) + "%");
    if (tiltCentre_) tiltCentre_->setText(format::fixed(c->tiltCentreX(), 2) + " G");
    if (message_.empty()) show(kHint);
}

}  // namespace cs
