/*
 * Holds one due time that frameStarted advances and waitTime measures against.
 */
#include "FramePacer.h"

namespace cs {

double FramePacer::waitTime(double now) const {
    if (period() <= 0.0 || next_ < 0.0) return 0.0;
    return next_ > now ? next_ - now : 0.0;
}

void FramePacer::frameStarted(double now) {
    const double p = period();
    if (p <= 0.0) return;
    // Stepping from the due time instead of from now keeps small oversleeps from adding up.
    if (next_ < 0.0 || now - next_ > p) next_ = now + p;
    else next_ += p;
}

}  // namespace cs
