#pragma once
// A timed rotational shake of a camera object: shakeCamera(duration, amount) jitters its local
// rotation by up to `amount` degrees a frame until 0.1 s before the end, then puts the rotation it
// had when the shake began back exactly.

#include "core/foundation/Quat.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CameraShake : public Component {
public:
    static void describe(Fields<CameraShake>& f);
    void OnStart() override;
    void OnFrame() override;

    void shakeCamera(float duration, float amount);

    float shakeDuration = 0;  // game time at which the shake ends
    float shakeAmount = 0;    // degrees per unit of random offset
    Quat defaultRotation = Quat::identity();
};

}  // namespace cs
