#pragma once
// The frame-rate cap: how long to wait before the next frame so frames start no faster than the
// cap allows. Pure arithmetic on a monotonic clock, so it is testable without a window.

namespace cs {

/// Frames per second; Unlimited leaves pacing to vsync alone.
enum class FrameRateCap { Fps30 = 30, Fps60 = 60, Unlimited = 0 };

class FramePacer {
public:
    explicit FramePacer(FrameRateCap cap = FrameRateCap::Fps60) : cap_(cap) {}

    void setCap(FrameRateCap cap) { cap_ = cap; }
    [[nodiscard]] FrameRateCap cap() const { return cap_; }
    /// Seconds per frame the cap asks for, 0 when unlimited.
    [[nodiscard]] double period() const { return cap_ == FrameRateCap::Unlimited ? 0.0 : 1.0 / static_cast<int>(cap_); }

    /// Seconds to wait at time `now` (s, monotonic) before starting the next frame.
    [[nodiscard]] double waitTime(double now) const;
    /// Records that a frame starts at `now`. A frame that started late does not make the next ones
    /// hurry: after a stall of more than one period the schedule restarts from now.
    void frameStarted(double now);

private:
    FrameRateCap cap_;
    double next_ = -1.0;  // when the next frame is due; negative before the first frame
};

}  // namespace cs
