#pragma once
// The showroom's turntable: turns its object (the stand with every car on it) slowly about the
// vertical axis, so the car on display shows all its sides while the player looks. The camber
// window stops it at its authored heading, where the fixed camber view looks at the left wheels.

#include "core/foundation/Quat.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Turntable : public Component {
public:
    static void describe(Fields<Turntable>& f);
    void OnCreate() override;
    void OnFrame() override;

    void setSpinning(bool spinning) { spinning_ = spinning; }
    [[nodiscard]] bool isSpinning() const { return spinning_; }
    /// Back to the heading the scene gave it.
    void resetHeading();

    float speed = 8;  // deg/s, positive turns clockwise seen from above

private:
    Quat startRotation_{};
    bool spinning_ = true;
};

}  // namespace cs
