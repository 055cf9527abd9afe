/*
 * Writes the shared triangle wave to the image's alpha from game time, peaking at 0.9 and
 * repeating every 1.8 s.
 */
#include "ui/ImageAnimator.h"

#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Image.h"
#include "ui/Pulse.h"

namespace cs {

void ImageAnimator::OnStart() { image = getComponent<Image>(); }

void ImageAnimator::OnEnable() {
    if (image) image->setAlpha(0.0f);
}

void ImageAnimator::OnPhysicsStep() {
    if (image) image->setAlpha(pulse(Time::time(), 0.9f));
}

}  // namespace cs
