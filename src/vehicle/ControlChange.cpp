/*
 * Switches the touch driving controls between layouts and remembers the choice. A selection comes
 * from the stored preference on start, from a press, or from the settings event, and all three
 * paths end in showOption for the sprite and showControls for the layout. currentSelection counts
 * from 0 while controlType and the stored value count from 1, so each crossing adds or subtracts
 * one. The settings event is listened to from OnStart until the component is disabled, and again
 * on later enables.
 */
#include "vehicle/ControlChange.h"

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "flow/PrefKeys.h"
#include "settings/SettingsManager.h"
#include "vehicle/TouchControlsLayout.h"

namespace cs {

namespace {

void place(const Ref<SceneObject>& control, const Vec3& anchored) {
    if (!control) return;
    if (auto* rect = control->getComponent<RectTransform>()) rect->setAnchoredPosition(anchored);
}

void show(const Ref<SceneObject>& control, bool visible) {
    if (control) control->setActive(visible);
}

}  // namespace

void ControlChange::describe(Fields<ControlChange>& f) {
    f.add("Options", &ControlChange::Options);
    f.add("PositionAcceleration", &ControlChange::PositionAcceleration);
    f.add("PositionDeceleration", &ControlChange::PositionDeceleration);
    f.add("PositionHandbrake", &ControlChange::PositionHandbrake);
    f.add("LeftButton", &ControlChange::LeftButton);
    f.add("RightButton", &ControlChange::RightButton);
    f.add("SteeringWheel", &ControlChange::SteeringWheel);
}

void ControlChange::OnStart() {
    if (Options.empty()) Log::error("vehicle", object().path() + " [ControlChange].Options: no option sprites; the button shows nothing");
    controlType = Prefs::getInt(prefkeys::kControlType, SettingsManager::defaultControlType());
    setCurrentSelection(controlType - 1);
    // Until this is set OnEnable does nothing, so no settings event is handled before the stored
    // type has been applied.
    started_ = true;
    subscribe();
}

// Shown again after being hidden: the settings may have changed meanwhile, so listen again.
void ControlChange::OnEnable() {
    if (started_) subscribe();
}

void ControlChange::OnDisable() { unsubscribe(); }

void ControlChange::subscribe() {
    // The flag keeps a single subscription when OnStart and OnEnable both ask for one.
    if (subscribed_) return;
    SettingsManager::onControlTypeChanged.subscribe(this, &ControlChange::OnControlTypeChanged);
    subscribed_ = true;
}

void ControlChange::unsubscribe() {
    if (!subscribed_) return;
    SettingsManager::onControlTypeChanged.unsubscribeAll(*this);
    subscribed_ = false;
}

void ControlChange::setCurrentSelection(int selection) {
    const int count = static_cast<int>(Options.size());
    // With two options, a stored type 3 arrives as selection 2 and falls back to 0; controlType
    // keeps the 3, and the store is not rewritten until the next press. With no options the check
    // is skipped, so the layout still follows the selection.
    if (count > 0 && (selection < 0 || selection >= count)) {
        Log::warning("vehicle", "control type " + std::to_string(selection + 1) + " is not offered here (" + std::to_string(count) +
                                    " types); using tilt");
        selection = 0;
    }
    currentSelection = selection;
    showOption();
    showControls();
}

void ControlChange::Pressed() {
    const int count = static_cast<int>(Options.size());
    if (count == 0) return;
    // With three options the selection runs 0, 1, 2, 0 and is stored as 1, 2, 3, 1. The early
    // return above also keeps this from dividing by zero.
    currentSelection = (currentSelection + 1) % count;
    showOption();
    showControls();
    controlType = currentSelection + 1;
    Prefs::setInt(prefkeys::kControlType, controlType);
    Prefs::save();
    // Told quietly: announcing it would bring the change straight back here.
    if (SettingsManager::ins) SettingsManager::ins->controlType = controlType;
}

void ControlChange::OnControlTypeChanged() {
    if (SettingsManager::ins) controlType = SettingsManager::ins->controlType;
    setCurrentSelection(controlType - 1);
}

void ControlChange::showOption() {
    if (currentSelection < 0 || currentSelection >= static_cast<int>(Options.size())) return;
    if (auto* image = getComponent<Image>()) image->setSprite(Options[static_cast<size_t>(currentSelection)]);
}

void ControlChange::showControls() {
    switch (currentSelection) {
        case 0:  // tilt: the pedals at both lower corners, no steering controls
            place(PositionAcceleration, kTiltAccelerator);
            place(PositionDeceleration, kTiltBrake);
            place(PositionHandbrake, kTiltHandbrake);
            show(LeftButton, false);
            show(RightButton, false);
            show(SteeringWheel, false);
            break;
        case 1:  // buttons: steering on the left, all three pedals on the right
            place(PositionAcceleration, kButtonsAccelerator);
            // Brake and hand brake are measured from the bottom-left corner, so x values of 1770
            // and 2045 carry them over to the right side.
            place(PositionDeceleration, kButtonsBrake);
            place(PositionHandbrake, kButtonsHandbrake);
            show(LeftButton, true);
            show(RightButton, true);
            show(SteeringWheel, false);
            break;
        default:  // other types keep the layout they find
            break;
    }
    // The player's own layout, where one is stored, over the shipped one.
    if (auto* layout = getComponent<TouchControlsLayout>()) layout->apply(*this);
}

}  // namespace cs
