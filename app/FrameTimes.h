#pragma once
// The frame-to-frame times of a windowed run, for the figures printed when it ends and the
// developer overlay's graph.

#include <algorithm>
#include <cmath>
#include <vector>

namespace cs {

class FrameTimes {
public:
    void add(double ms) {
        if (std::isfinite(ms) && ms >= 0) all_.push_back(ms);
    }
    [[nodiscard]] size_t count() const { return all_.size(); }
    /// The p-th percentile (0..100) by nearest rank; 0 with no frames.
    [[nodiscard]] double percentile(double p) const {
        if (all_.empty()) return 0;
        std::vector<double> sorted = all_;
        std::sort(sorted.begin(), sorted.end());
        const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
        const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
        return sorted[std::min(index, sorted.size() - 1)];
    }
    /// The last `n` times, oldest first.
    [[nodiscard]] std::vector<float> recent(size_t n) const {
        const size_t from = all_.size() > n ? all_.size() - n : 0;
        return {all_.begin() + static_cast<long>(from), all_.end()};
    }

private:
    std::vector<double> all_;
};

}  // namespace cs
