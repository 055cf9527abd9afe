/*
 * Keeps a schedule of frame due times that waitTime reads and frameStarted advances. Apart from
 * that, one process-wide request holds the cap and refresh rate, with a counter that grows on each
 * set.
 */
#include "FramePacer.h"

namespace cs {

double FramePacer::waitTime(double now) const {
    if (period() <= 0.0 || next_ < 0.0) return 0.0;
    const double due = next_ - slack_;
    return due > now ? due - now : 0.0;
}

void FramePacer::frameStarted(double now) {
    const double p = period();
    if (p <= 0.0) return;
    // Stepping from the due time keeps small delays from adding up: at 50 Hz, a frame due at 1.00
    // s but started at 1.01 puts the next at 1.02, while a start at 1.03 restarts the schedule at
    // 1.05.
    if (next_ < 0.0 || now - next_ > p) next_ = now + p;
    else next_ += p;
}

namespace {

struct RequestState {
    FrameRateCap cap = FrameRateCap::Fps60;
    std::uint64_t version = 0;
    int refreshHz = 0;
};

RequestState& request() {
    static RequestState s;
    return s;
}

}  // namespace

void FrameRateRequest::set(FrameRateCap cap) {
    request().cap = cap;
    ++request().version;
}

FrameRateCap FrameRateRequest::get() { return request().cap; }

std::uint64_t FrameRateRequest::version() { return request().version; }

void FrameRateRequest::setDisplayRefreshHz(int hz) { request().refreshHz = hz > 0 ? hz : 0; }

int FrameRateRequest::displayRefreshHz() { return request().refreshHz; }

int FrameRateRequest::targetHz(FrameRateCap cap) {
    if (cap != FrameRateCap::Unlimited) return static_cast<int>(cap);
    return request().refreshHz > 0 ? request().refreshHz : 60;
}

}  // namespace cs
