#pragma once
// The player's controls: the key and the game-pad button of each driving action, and how tilt and
// the stick steer. Loaded from the preference store when the scene is created, handed to the
// input's action table at once, and stored (and saved) on every change, so nothing waits for a
// restart. One instance per scene, beside the settings manager; the readers of the tilt and stick
// tuning fall back to the defaults when a scene has none.
//
//     "KeyAccelerate" = "W" ... "KeyPause" = "Escape"     key names of the input scripts
//     "PadAccelerate" = "RightTrigger" ... "PadPause" = "Start"
//     "TiltDeadZone" 0.03 g, "TiltCentreX" 0 g, "TiltCurve" 0 (linear) .. 1, "PadDeadZone" 0.15
//
// A key or button belongs to one action: binding one that another action has is refused with a
// message naming that action, and the bindings stay as they were. In the default layout the arrow
// keys also drive (Up accelerates...) until the action is remapped or another action takes the
// arrow; the system back button always pauses.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/input/Key.h"
#include "core/scene/Component.h"
#include "core/scene/Event.h"

namespace cs {

enum class ControlAction : std::uint8_t { Accelerate, Brake, Left, Right, HandBrake, Camera, Pause, Count };
inline constexpr int kControlActionCount = static_cast<int>(ControlAction::Count);

class ControlSettings : public Component {
public:
    struct ActionInfo {
        ControlAction action;
        std::string_view inputName;  // the input's action: "Accelerate", "HandBrake"
        std::string_view caption;    // as the settings page shows it: "HAND BRAKE"
        std::string_view keyPref;    // "KeyHandBrake"
        std::string_view padPref;    // "PadHandBrake"
        Key defaultKey;
        PadControl defaultPad;
        Key alternate;               // a second key of the default layout, or None
        bool alternateAlways;        // the alternate stays whatever the action's key is
    };
    [[nodiscard]] static std::span<const ActionInfo> actions();
    [[nodiscard]] static const ActionInfo& info(ControlAction action);

    // Tilt and stick tuning: defaults and the ranges a stored or set value must lie in.
    static constexpr float kDefaultTiltDeadZone = 0.03f;  // g: steering ignored today's sensor noise below this
    static constexpr float kMaxTiltDeadZone = 0.4f;       // g
    static constexpr float kDefaultTiltCentreX = 0.0f;    // g
    static constexpr float kMaxTiltCentre = 0.5f;         // g, about 30 degrees of roll either way
    static constexpr float kDefaultTiltCurve = 0.0f;      // 0 linear .. 1 fully progressive
    static constexpr float kDefaultPadDeadZone = 0.15f;   // of full stick travel
    static constexpr float kMaxPadDeadZone = 0.6f;
    /// Tilt that steers to full lock (the steering target is 2 per g): the curve bends 0..this.
    static constexpr float kFullTilt = 0.5f;              // g
    /// The curve's exponent at TiltCurve 1 (1 at TiltCurve 0: linear).
    static constexpr float kMaxCurveExponent = 3.0f;

    void OnCreate() override;
    void OnDestroy() override;

    /// Reads every control key from the store (bad values: the default, one log line each) and
    /// hands the bindings to the input.
    void load();
    /// Binds `key` to `action`, stores and saves it. When another action has that key, nothing
    /// changes and the message naming that action comes back; empty on success.
    std::string setKey(ControlAction action, Key key);
    std::string setPad(ControlAction action, PadControl control);
    void setTiltDeadZone(float g);
    void setTiltCentreX(float g);
    void setTiltCurve(float curve);
    void setPadDeadZone(float fraction);
    /// The tilt the device has now counts as straight.
    void recentre();
    /// Every control setting back to its default, stored and saved.
    void resetToDefaults();

    [[nodiscard]] Key key(ControlAction a) const { return keys_[static_cast<size_t>(a)]; }
    [[nodiscard]] PadControl pad(ControlAction a) const { return pads_[static_cast<size_t>(a)]; }
    /// The keys the action answers now: its own, and its arrow while the default layout keeps it.
    [[nodiscard]] std::string keyCaption(ControlAction a) const;
    [[nodiscard]] std::string padCaption(ControlAction a) const;
    [[nodiscard]] float tiltDeadZone() const { return tiltDeadZone_; }
    [[nodiscard]] float tiltCentreX() const { return tiltCentreX_; }
    [[nodiscard]] float tiltCurve() const { return tiltCurve_; }
    [[nodiscard]] float padDeadZone() const { return padDeadZone_; }

    /// The device's x tilt (g) as steering reads it: less the centre, nothing inside the dead
    /// zone, bent by the curve up to kFullTilt. With the defaults it is `ax` itself outside ±0.03.
    [[nodiscard]] static float shapeTilt(float ax);
    /// The stick's dead zone now (the default when the scene has no instance).
    [[nodiscard]] static float stickDeadZone();

    /// A key name as the page shows it ("SPACE", "LEFT SHIFT", "RIGHT TRIGGER").
    [[nodiscard]] static std::string caption(std::string_view name);

    static inline ControlSettings* ins = nullptr;
    /// Any control setting changed (bindings, tuning, reset); read the new values from ins.
    static inline Event onControlsChanged;

private:
    void apply() const;
    void changed();

    std::array<Key, kControlActionCount> keys_{};
    std::array<PadControl, kControlActionCount> pads_{};
    float tiltDeadZone_ = kDefaultTiltDeadZone;
    float tiltCentreX_ = kDefaultTiltCentreX;
    float tiltCurve_ = kDefaultTiltCurve;
    float padDeadZone_ = kDefaultPadDeadZone;
};

}  // namespace cs
