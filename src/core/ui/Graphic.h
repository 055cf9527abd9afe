#pragma once
// What every drawable interface element (Image, Text) has in common. A mixin beside Component:
//
//     class Image : public Component, public Graphic { ... };
//
// so buttons and toggles can tint whatever graphic they drive without knowing its kind.

#include <memory>

#include "core/foundation/Vec.h"

namespace cs {

class Overlay2D;
class UiSystem;
struct UiFrame;

struct UiDrawContext {
    Overlay2D& overlay;
    UiSystem& ui;
    float alpha = 1.0f;  // multiplied into every colour drawn
};

class Graphic {
public:
    virtual ~Graphic() = default;
    /// Appends the element's triangles for this frame.
    virtual void drawUi(const UiFrame& frame, UiDrawContext& ctx) = 0;
    /// Whether the element takes part in the interface ray cast (and so blocks taps behind it).
    [[nodiscard]] virtual bool isRaycastTarget() const = 0;

    /// Set by selectables (pressed, disabled); multiplies the authored colour. Not saved.
    Color tint = Color::white();
    /// Set by toggles on their check mark: 0 hides the graphic without deactivating its object.
    float fade = 1.0f;
};

}  // namespace cs
