#pragma once
// A label the level shows for a while: the feedback message's animator. The interface folder
// implements it (ui/TextAnimation); the level finds it on the label's object.

namespace cs {

class TimedLabel {
public:
    /// Shows the label for `dur` seconds from now, pulsing when `animation` is set.
    virtual void setDuration(float dur, bool animation) = 0;

protected:
    TimedLabel() = default;
    TimedLabel(const TimedLabel&) = default;
    TimedLabel& operator=(const TimedLabel&) = default;
    ~TimedLabel() = default;
};

}  // namespace cs
