#pragma once
// While the window it sits on shows, the showroom's camera keeps the car in the part of the screen
// the window leaves free: near the middle between the screen's left edge and the window's, so a
// panel on the right covers little of it on a narrow screen.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class RotateCamera;

class ShowroomFraming : public Component {
public:
    static void describe(Fields<ShowroomFraming>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    /// The share of the screen's width the car is moved left by for a window whose left edge is
    /// `left` px on a screen `width` px wide: most of half the part the window takes, none when it
    /// takes none.
    [[nodiscard]] static float shiftFor(float left, float width);

    Ref<RotateCamera> showroomCamera;

private:
    void frame();
};

}  // namespace cs
