#pragma once
// Shows the text label on the same object for a while, optionally pulsing its alpha, then hides the
// object. The in-level feedback message drives it through setDuration.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "level/TimedLabel.h"

namespace cs {

class Text;

class TextAnimation : public Component, public TimedLabel {
public:
    static void describe(Fields<TextAnimation>& f);

    void OnStart() override;
    void OnFrame() override;

    /// Shows the label for `dur` seconds from now, pulsing when `animation` is set.
    void setDuration(float dur, bool animation) override;

    bool loop = false;              // pulse for ever instead of for `length` seconds
    bool animationEnabled = false;  // pulse the alpha; off: only show for `length` seconds
    float length = 0;               // s
    float fadeDumping = 0;          // kept for the scenes that author it; nothing reads it

private:
    float endTime = 0;  // game time the display ends, s
    Text* text = nullptr;
};

}  // namespace cs
