#pragma once
// The frame-rate cap: how long to wait before the next frame so frames start no faster than the
// cap allows. Pure arithmetic on a monotonic clock, so it is testable without a window.

#include <cstdint>

namespace cs {

/// Frames per second; Unlimited is the display's own refresh rate (vsync alone paces the frames).
enum class FrameRateCap { Fps30 = 30, Fps60 = 60, Unlimited = 0 };

class FramePacer {
public:
    explicit FramePacer(FrameRateCap cap = FrameRateCap::Fps60) : cap_(cap), hz_(static_cast<int>(cap)) {}

    /// The cap, paced at exactly its rate (Unlimited: not at all).
    void setCap(FrameRateCap cap) {
        cap_ = cap;
        hz_ = static_cast<double>(static_cast<int>(cap));
        slack_ = 0.0;
    }
    /// The cap, paced at `hz` (0: not at all), waking up to `slack` seconds before a frame is due.
    /// The slack is for a swap that blocks on vsync: the sleep then only backs the swap up, and
    /// must never push a frame past the refresh it would have made.
    void setCap(FrameRateCap cap, double hz, double slack) {
        cap_ = cap;
        hz_ = hz > 0.0 ? hz : 0.0;
        slack_ = slack > 0.0 ? slack : 0.0;
    }
    [[nodiscard]] FrameRateCap cap() const { return cap_; }
    /// Frames per second paced, 0 when not paced.
    [[nodiscard]] double rate() const { return hz_; }
    /// Seconds per frame the cap asks for, 0 when unlimited.
    [[nodiscard]] double period() const { return hz_ > 0.0 ? 1.0 / hz_ : 0.0; }

    /// Seconds to wait at time `now` (s, monotonic) before starting the next frame.
    [[nodiscard]] double waitTime(double now) const;
    /// Records that a frame starts at `now`. A frame that started late does not make the next ones
    /// hurry: after a stall of more than one period the schedule restarts from now.
    void frameStarted(double now);
    /// For a loop called at every display refresh (the browser's animation frames): whether a
    /// frame `sinceLast` seconds after the last one is due. A refresh up to `slack` seconds early
    /// counts, so a 30 cap on a 60 Hz display takes every second refresh, evenly.
    [[nodiscard]] bool dueAfter(double sinceLast, double slack) const { return period() <= 0.0 || sinceLast >= period() - slack; }

private:
    FrameRateCap cap_;
    double hz_ = 60.0;
    double slack_ = 0.0;  // s
    double next_ = -1.0;  // when the next frame is due; negative before the first frame
};

/// The frame-rate cap the player chose, published by the settings (which live above this layer)
/// for the window to take up at its next frame, and the display's refresh rate the window found.
class FrameRateRequest {
public:
    static void set(FrameRateCap cap);
    [[nodiscard]] static FrameRateCap get();
    /// Grows with every set, so the window knows when to take the cap up.
    [[nodiscard]] static std::uint64_t version();
    /// Hz of the display the window is on; 0 when the system does not say (offscreen drivers).
    static void setDisplayRefreshHz(int hz);
    [[nodiscard]] static int displayRefreshHz();
    /// Frames per second the cap stands for: 30, 60, or the display's rate (60 where unknown).
    [[nodiscard]] static int targetHz(FrameRateCap cap);
};

}  // namespace cs
