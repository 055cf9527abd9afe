/*
 * Keeps the key, pad button and steering tuning in force, and carries them between the preference
 * store, the input's tables and the page that edits them. Loading checks the stored values against
 * one table of actions and ends by binding them. A setter refuses or clamps its value, writes and
 * saves it, then rebinds the input before listeners are told. The tilt and stick readers are
 * static: they go through ins and use the defaults when it is null.
 */
#include "settings/ControlSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/prefs/PreferenceStore.h"
#include "flow/PrefKeys.h"

namespace cs {

namespace {

namespace pk = prefkeys;

// Rows must stay in ControlAction order: info() and the binding arrays index by the enum's value,
// and storedBinding() names a clashing action by the same index. After the two store keys come the
// default key, the default pad control, the alternate key and whether that alternate survives a
// remap.
constexpr std::array<ControlSettings::ActionInfo, kControlActionCount> kActions = {{
    {ControlAction::Accelerate, "Accelerate", "ACCELERATE", pk::kKeyAccelerate, pk::kPadAccelerate, Key::W, PadControl::RightTrigger, Key::Up, false},
    {ControlAction::Brake, "Brake", "BRAKE", pk::kKeyBrake, pk::kPadBrake, Key::S, PadControl::LeftTrigger, Key::Down, false},
    {ControlAction::Left, "Left", "STEER LEFT", pk::kKeyLeft, pk::kPadLeft, Key::A, PadControl::DpadLeft, Key::Left, false},
    {ControlAction::Right, "Right", "STEER RIGHT", pk::kKeyRight, pk::kPadRight, Key::D, PadControl::DpadRight, Key::Right, false},
    {ControlAction::HandBrake, "HandBrake", "HAND BRAKE", pk::kKeyHandBrake, pk::kPadHandBrake, Key::Space, PadControl::South, Key::None, false},
    {ControlAction::Camera, "Camera", "CAMERA", pk::kKeyCamera, pk::kPadCamera, Key::V, PadControl::North, Key::None, false},
    // The system back button is the phone's own way back: it pauses whatever key pauses.
    {ControlAction::Pause, "Pause", "PAUSE", pk::kKeyPause, pk::kPadPause, Key::Escape, PadControl::Start, Key::Back, true},
}};

// The axis dead zone the input keeps for the "Horizontal" axis: the stick's own dead zone only
// raises it, so a stick the player wants ignored is ignored by every reader.
constexpr float kAxisDeadZone = 0.19f;

// A stored float inside lo..hi, or the default with one log line naming the key.
float storedFloat(std::string_view key, float fallback, float lo, float hi) {
    // A value out of range is replaced, not clamped: a stored tilt dead zone of 0.5 gives 0.03,
    // not the maximum 0.4. The store itself is left as it was.
    const float v = Prefs::getFloat(key, fallback);
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    Log::warning("Settings", std::string(key) + ": " + format::fixed(v, 3) + " lies outside " + format::fixed(lo, 2) + " to " +
                                 format::fixed(hi, 2) + "; the default " + format::fixed(fallback, 2) + " is used");
    return fallback;
}

// A stored key or pad button, read in action order: an unknown name falls back to the default, and
// so does one that an earlier action (`earlier`, index = action) already has, or to nothing when
// the default is taken too, so no key ever drives two actions. One log line names the store key.
template <class T, class NameOf, class FromName>
T storedBinding(std::string_view pref, const char* noun, const char* what, T fallback, std::span<const T> earlier, NameOf nameOf,
                FromName fromName) {
    // Finds the earlier action that holds a value; the position in the span doubles as the index
    // into kActions.
    auto takenBy = [&](T value) -> const ControlSettings::ActionInfo* {
        for (size_t j = 0; j < earlier.size(); ++j)
            if (earlier[j] == value) return &kActions[j];
        return nullptr;
    };
    // The fallback's own name stands in for an absent entry, so a fresh store parses to the
    // default without a warning.
    const std::string text = Prefs::getString(pref, nameOf(fallback));
    std::optional<T> v = fromName(text);
    if (!v || *v == T::None) {
        Log::warning("Settings", std::string(pref) + ": unknown " + noun + " " + format::quoted(text) + "; " +
                                     std::string(nameOf(fallback)) + " is used");
        v = fallback;
    }
    // The clash test runs after the unknown-name fallback, because a default can be taken too.
    // With Accelerate stored as S and Brake absent, Brake reads its default S, finds it taken and
    // ends with no key. With Accelerate on W and Brake stored as W, Brake gets its free default S.
    if (const ControlSettings::ActionInfo* other = takenBy(*v)) {
        const T instead = takenBy(fallback) ? T::None : fallback;
        Log::warning("Settings", std::string(pref) + ": " + std::string(nameOf(*v)) + " is already the " + what + " of " +
                                     std::string(other->inputName) + "; " +
                                     (instead == T::None ? "the action has no " + std::string(what)
                                                         : std::string(nameOf(instead)) + " is used"));
        v = instead;
    }
    return *v;
}

// The finite test comes first because std::clamp would hand a NaN straight back; an infinity also
// gives the fallback rather than the nearer limit.
float clampFinite(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

}  // namespace

std::span<const ControlSettings::ActionInfo> ControlSettings::actions() { return kActions; }
const ControlSettings::ActionInfo& ControlSettings::info(ControlAction a) { return kActions[static_cast<size_t>(a)]; }

void ControlSettings::OnCreate() {
    ins = this;
    load();
}

void ControlSettings::OnDestroy() {
    // Clears the pointer only while it is still this instance, so a successor created before this
    // one is destroyed stays reachable.
    if (ins == this) ins = nullptr;
}

void ControlSettings::load() {
    // Table order decides who wins a duplicate. The span covers just the i entries already read in
    // this load, so leftovers from a previous load in the later slots cannot cause a false clash.
    for (const ActionInfo& a : kActions) {
        const size_t i = static_cast<size_t>(a.action);
        keys_[i] = storedBinding(a.keyPref, "key", "key", a.defaultKey, std::span<const Key>(keys_.data(), i), keyName, keyFromName);
        pads_[i] = storedBinding(a.padPref, "pad button", "button", a.defaultPad, std::span<const PadControl>(pads_.data(), i), padControlName,
                                 padControlFromName);
    }
    tiltDeadZone_ = storedFloat(prefkeys::kTiltDeadZone, kDefaultTiltDeadZone, 0.0f, kMaxTiltDeadZone);
    tiltCentreX_ = storedFloat(prefkeys::kTiltCentreX, kDefaultTiltCentreX, -kMaxTiltCentre, kMaxTiltCentre);
    tiltCurve_ = storedFloat(prefkeys::kTiltCurve, kDefaultTiltCurve, 0.0f, 1.0f);
    padDeadZone_ = storedFloat(prefkeys::kPadDeadZone, kDefaultPadDeadZone, 0.0f, kMaxPadDeadZone);
    // Binds without raising onControlsChanged; that event is left to the setters and the reset.
    apply();
}

std::string ControlSettings::setKey(ControlAction action, Key key) {
    if (key == Key::None || key >= Key::Count) return "THAT KEY CANNOT BE USED";
    const ActionInfo& a = info(action);
    // Compares the actions' own keys only, not their alternates. Camera may therefore take Up
    // while Accelerate sits on W, and apply() then drops Up from Accelerate. Giving an action the
    // key it already has passes and is saved again.
    for (const ActionInfo& other : kActions)
        if (other.action != action && keys_[static_cast<size_t>(other.action)] == key)
            return caption(keyName(key)) + " IS ALREADY THE KEY FOR " + std::string(other.caption);
    keys_[static_cast<size_t>(action)] = key;
    Prefs::setString(a.keyPref, keyName(key));
    Prefs::save();
    changed();
    return {};
}

std::string ControlSettings::setPad(ControlAction action, PadControl control) {
    if (control == PadControl::None || control >= PadControl::Count) return "THAT BUTTON CANNOT BE USED";
    const ActionInfo& a = info(action);
    for (const ActionInfo& other : kActions)
        if (other.action != action && pads_[static_cast<size_t>(other.action)] == control)
            return caption(padControlName(control)) + " IS ALREADY THE BUTTON FOR " + std::string(other.caption);
    pads_[static_cast<size_t>(action)] = control;
    Prefs::setString(a.padPref, padControlName(control));
    Prefs::save();
    changed();
    return {};
}

void ControlSettings::setTiltDeadZone(float g) {
    // Unlike loading, setting clamps: 0.5 becomes 0.4, and only a value that is not finite returns
    // to the default.
    tiltDeadZone_ = clampFinite(g, 0.0f, kMaxTiltDeadZone, kDefaultTiltDeadZone);
    Prefs::setFloat(prefkeys::kTiltDeadZone, tiltDeadZone_);
    Prefs::save();
    changed();
}

void ControlSettings::setTiltCentreX(float g) {
    tiltCentreX_ = clampFinite(g, -kMaxTiltCentre, kMaxTiltCentre, kDefaultTiltCentreX);
    Prefs::setFloat(prefkeys::kTiltCentreX, tiltCentreX_);
    Prefs::save();
    changed();
}

void ControlSettings::setTiltCurve(float curve) {
    tiltCurve_ = clampFinite(curve, 0.0f, 1.0f, kDefaultTiltCurve);
    Prefs::setFloat(prefkeys::kTiltCurve, tiltCurve_);
    Prefs::save();
    changed();
}

void ControlSettings::setPadDeadZone(float fraction) {
    padDeadZone_ = clampFinite(fraction, 0.0f, kMaxPadDeadZone, kDefaultPadDeadZone);
    Prefs::setFloat(prefkeys::kPadDeadZone, padDeadZone_);
    Prefs::save();
    changed();
}

// Goes through the setter's clamp, so a device held at 0.7 g of x tilt is centred at 0.5 g and
// still reads 0.2 g.
void ControlSettings::recentre() { setTiltCentreX(Input::acceleration().x); }

void ControlSettings::resetToDefaults() {
    // The handle lives until the function returns, so the writes and the save below all happen
    // while the transaction is open.
    auto group = Prefs::transaction();
    for (const ActionInfo& a : kActions) {
        // Written directly instead of through setKey(), which could refuse a default that another
        // action still holds halfway through the loop. The table's defaults are distinct, so the
        // finished set has no clash.
        keys_[static_cast<size_t>(a.action)] = a.defaultKey;
        pads_[static_cast<size_t>(a.action)] = a.defaultPad;
        Prefs::setString(a.keyPref, keyName(a.defaultKey));
        Prefs::setString(a.padPref, padControlName(a.defaultPad));
    }
    tiltDeadZone_ = kDefaultTiltDeadZone;
    tiltCentreX_ = kDefaultTiltCentreX;
    tiltCurve_ = kDefaultTiltCurve;
    padDeadZone_ = kDefaultPadDeadZone;
    Prefs::setFloat(prefkeys::kTiltDeadZone, tiltDeadZone_);
    Prefs::setFloat(prefkeys::kTiltCentreX, tiltCentreX_);
    Prefs::setFloat(prefkeys::kTiltCurve, tiltCurve_);
    Prefs::setFloat(prefkeys::kPadDeadZone, padDeadZone_);
    Prefs::save();
    // One notification covers the whole reset, after all values are in place.
    changed();
}

void ControlSettings::changed() {
    // Must precede the event: a listener that asks keyCaption() reads the input's table, which
    // would otherwise still hold the old keys.
    apply();
    onControlsChanged.invoke();
}

void ControlSettings::apply() const {
    for (const ActionInfo& a : kActions) {
        const Key own = keys_[static_cast<size_t>(a.action)];
        // An action left without key or button is still handed over, with empty lists.
        ActionBinding b{std::string(a.inputName), {}, {}};
        if (own != Key::None) b.keys.push_back(own);
        // The alternate goes when the action leaves its default key or when any action owns that
        // alternate. Accelerate on W also answers Up; moved to E it loses Up. Pause moved to P
        // keeps Back, because its row sets alternateAlways.
        const bool keepsAlternate = a.alternate != Key::None && (a.alternateAlways || own == a.defaultKey) &&
                                    std::find(keys_.begin(), keys_.end(), a.alternate) == keys_.end();
        if (keepsAlternate) b.keys.push_back(a.alternate);
        if (pads_[static_cast<size_t>(a.action)] != PadControl::None) b.pad.push_back(pads_[static_cast<size_t>(a.action)]);
        Input::bindAction(std::move(b));
    }
    // Works on a copy so the axis keeps its other settings. The dead zone is rebuilt from the
    // constant, not from the current axis, so it can come down again: 0.3 gives 0.3, and a later
    // 0.15 gives 0.19.
    if (const AxisSettings* h = Input::findAxis("Horizontal")) {
        AxisSettings axis = *h;
        axis.deadZone = std::max(kAxisDeadZone, padDeadZone_);
        Input::defineAxis(std::move(axis));
    }
}

std::string ControlSettings::keyCaption(ControlAction a) const {
    // Reads what the input really has bound rather than keys_, so alternates show: Accelerate by
    // default gives "W / UP".
    const ActionBinding* b = Input::findAction(info(a).inputName);
    if (!b || b->keys.empty()) return "NONE";
    std::string out;
    for (Key k : b->keys) {
        if (k == Key::Back) continue;  // the system button, not a key of the keyboard
        out += (out.empty() ? "" : " / ") + caption(keyName(k));
    }
    // Still empty when Back was the only key bound.
    return out.empty() ? "NONE" : out;
}

std::string ControlSettings::padCaption(ControlAction a) const {
    const PadControl p = pad(a);
    return p == PadControl::None ? "NONE" : caption(padControlName(p));
}

float ControlSettings::shapeTilt(float ax) {
    const ControlSettings* c = ins;
    const float dead = c ? c->tiltDeadZone_ : kDefaultTiltDeadZone;
    const float centre = c ? c->tiltCentreX_ : kDefaultTiltCentreX;
    const float curve = c ? c->tiltCurve_ : kDefaultTiltCurve;
    const float a = ax - centre;
    // The dead zone cuts without rescaling: with the defaults 0.02 gives 0, while 0.04 gives 0.04
    // and not 0.01. The edge value itself passes.
    if (a > -dead && a < dead) return 0.0f;
    if (curve <= 0.0f) return a;
    // Works on the fraction of full lock, so the bend leaves both 0 and kFullTilt where they are
    // and the join at full lock has no jump.
    const float u = std::fabs(a) / kFullTilt;
    if (u >= 1.0f) return a;  // past full lock the curve has nothing left to bend
    // Curve 0.5 gives exponent 2: a tilt of 0.25 g is u = 0.5, squared to 0.25, and comes out as
    // 0.125 g. The sign is put back afterwards because the power is taken of the magnitude.
    const float exponent = 1.0f + curve * (kMaxCurveExponent - 1.0f);
    return std::copysign(kFullTilt * std::pow(u, exponent), a);
}

float ControlSettings::stickDeadZone() { return ins ? ins->padDeadZone_ : kDefaultPadDeadZone; }

std::string ControlSettings::caption(std::string_view name) {
    // "LeftShift" → "LEFT SHIFT", "Digit1" → "1", "DpadLeft" → "D-PAD LEFT".
    if (name.size() == 6 && name.substr(0, 5) == "Digit") return std::string(name.substr(5));
    std::string n(name);
    // The hyphen goes in first; the loop below then finds the capital L after a small d and adds
    // the space.
    if (n.rfind("Dpad", 0) == 0) n = "D-pad" + n.substr(4);
    std::string out;
    for (size_t i = 0; i < n.size(); ++i) {
        // The character functions need an unsigned value, since a negative char would be undefined
        // behaviour.
        const unsigned char ch = static_cast<unsigned char>(n[i]);
        // Splits only where a capital follows a small letter, looking at the source name and not
        // at the capitals already written. A run of capitals stays together.
        if (i > 0 && std::isupper(ch) && std::islower(static_cast<unsigned char>(n[i - 1]))) out += ' ';
        out += static_cast<char>(std::toupper(ch));
    }
    return out;
}

}  // namespace cs
