#pragma once
// Where the player put the touch controls: one layout per control type (1 tilt, 2 buttons,
// 3 steering wheel), each control a centre and a size.
//
// The centre is a fraction of the safe area (the canvas less kSafeSide units at the left and right,
// for rounded corners and notches, and kSafeEnd at the top and bottom): 0 left or bottom, 1 right
// or top. The size is a fraction of the reference screen's safe area (2260 x 1048 units), so a
// control keeps its size in canvas units as the rest of the interface does. Every canvas of the
// game expands to hold the whole 2340x1080 reference, so the safe area is at least the reference's
// in both directions: a layout that fits the reference, clear of the edges, of the other controls
// and of the dashboard, fits every screen shape, since the centres only spread apart.
//
// Stored in "TouchLayout1", "TouchLayout2", "TouchLayout3" as a string of entries separated by ';',
// each "NAME:x,y,w,h" with plain decimal numbers, for example
//     "GAS:0.916,0.300,0.106,0.324;BRAKE:0.766,0.271,0.102,0.229;HANDBRAKE:0.887,0.629,0.088,0.143"
// Every control of the type appears exactly once (GAS, BRAKE and HANDBRAKE; buttons add LEFT and
// RIGHT, the wheel WHEEL). No key means the shipped layout.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {

class SceneObject;

enum class TouchControl { Gas, Brake, HandBrake, Left, Right, Wheel };

struct TouchPlacement {
    TouchControl control = TouchControl::Gas;
    Vec2 centre;  // fraction of the safe area
    Vec2 size;    // fraction of the reference safe area
    bool operator==(const TouchPlacement&) const = default;
};

class TouchLayout {
public:
    static constexpr float kSafeSide = 40;  // canvas units kept clear at the left and right
    static constexpr float kSafeEnd = 16;   // and at the top and bottom
    static constexpr Vec2 kReference{2340, 1080};
    static constexpr Vec2 kReferenceSafe{kReference.x - 2 * kSafeSide, kReference.y - 2 * kSafeEnd};
    // A control may be made this much smaller or larger than shipped: smaller is hard to hit.
    static constexpr float kMinScale = 0.6f, kMaxScale = 1.6f;

    /// The controls a type shows, in drawing order; empty for an unknown type.
    [[nodiscard]] static std::span<const TouchControl> controlsOf(int controlType);
    /// "GAS", "BRAKE"...: the stored name, also the caption of the editor's preview.
    [[nodiscard]] static const char* nameOf(TouchControl c);
    /// The dashboard object of the control: "Accelerate", "Decelerate"...
    [[nodiscard]] static const char* objectOf(TouchControl c);
    /// The shipped size in canvas units.
    [[nodiscard]] static Vec2 shippedSize(TouchControl c);
    /// The store key of a type's layout.
    [[nodiscard]] static std::string keyOf(int controlType);

    /// The shipped layout of a type, as fractions.
    [[nodiscard]] static TouchLayout shipped(int controlType);
    /// The stored layout, or the shipped one when none is stored; a stored value that does not read
    /// or does not fit falls back to the shipped layout with one log line.
    [[nodiscard]] static TouchLayout load(int controlType);
    /// Whether a layout of that type is stored (the dashboard then places its controls by it).
    [[nodiscard]] static bool isStored(int controlType);
    /// Reads the stored form; `error` says what is wrong when nothing comes back.
    [[nodiscard]] static std::optional<TouchLayout> parse(int controlType, std::string_view text, std::string& error);

    /// Stores and saves the layout; the shipped layout is stored as no key.
    void store() const;
    /// Every type back to the shipped layout, saved.
    static void resetAll();

    [[nodiscard]] std::string format() const;
    /// Why the layout cannot be used ("GAS WOULD COVER BRAKE"), or empty when it fits. `moved` names
    /// the control asked about first, so the message is about what the player just did.
    [[nodiscard]] std::string problem(std::optional<TouchControl> moved = std::nullopt) const;

    [[nodiscard]] int controlType() const { return type_; }
    [[nodiscard]] const std::vector<TouchPlacement>& placements() const { return placements_; }
    [[nodiscard]] const TouchPlacement* find(TouchControl c) const;
    void set(const TouchPlacement& p);
    bool operator==(const TouchLayout&) const = default;

    /// The box of a placement on the reference canvas (canvas units, y up): min and max corner.
    [[nodiscard]] static std::pair<Vec2, Vec2> referenceBox(const TouchPlacement& p);
    /// Canvas units ↔ centre fractions on a canvas of `canvasSize` units.
    [[nodiscard]] static Vec2 toCanvas(Vec2 centre, Vec2 canvasSize);
    [[nodiscard]] static Vec2 toFraction(Vec2 canvasPoint, Vec2 canvasSize);
    /// Puts an interface element where `p` says on the full-screen rect it is laid out in: anchored
    /// at the centre's fraction, offset so the fraction is of the safe area, sized as `p` says, and
    /// its icon and caption scaled as it grew from `authoredSize` (canvas units). `unit` shrinks it
    /// all for a small picture of the screen.
    static void place(SceneObject& element, const TouchPlacement& p, Vec2 authoredSize, float unit = 1);
    /// Scales the fixed-size children of a control (icon, caption), not those stretched over it.
    static void scaleContent(SceneObject& element, float factor);

private:
    int type_ = 1;
    std::vector<TouchPlacement> placements_;
};

}  // namespace cs
