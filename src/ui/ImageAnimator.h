#pragma once
// Pulses the alpha of the image on the same object every physics step, starting from 0 each time
// the object is shown again.

#include "core/scene/Component.h"

namespace cs {

class Image;

class ImageAnimator : public Component {
public:
    void OnStart() override;
    void OnEnable() override;
    void OnPhysicsStep() override;

private:
    Image* image = nullptr;
};

}  // namespace cs
