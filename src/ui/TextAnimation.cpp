/*
 * Compares game time with an end time each frame and deactivates the object once it has passed.
 * OnStart and setDuration both set that end time; the pulse itself runs on game time, with a 2 s
 * period, so it need not start at alpha 0.
 */
#include "ui/TextAnimation.h"

#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "ui/Pulse.h"

namespace cs {

void TextAnimation::describe(Fields<TextAnimation>& f) {
    f.add("loop", &TextAnimation::loop);
    f.add("animationEnabled", &TextAnimation::animationEnabled);
    f.add("length", &TextAnimation::length);
    f.add("fadeDumping", &TextAnimation::fadeDumping);
}

void TextAnimation::OnStart() {
    endTime = Time::time() + length;
    text = getComponent<Text>();
}

void TextAnimation::setDuration(float dur, bool animation) {
    animationEnabled = animation;
    // Kept in length as well, so that if OnStart runs after this call it computes the end from the
    // same duration.
    length = dur;
    endTime = Time::time() + dur;
}

void TextAnimation::OnFrame() {
    const float now = Time::time();
    // Without the pulse, loop is ignored and the alpha is left alone.
    if (!animationEnabled) {
        if (endTime < now) object().setActive(false);
        return;
    }
    if (!loop && endTime < now) {
        object().setActive(false);
        if (text) text->setAlpha(0.0f);
        return;
    }
    if (text) text->setAlpha(pulse(now, 1.0f));
}

}  // namespace cs
