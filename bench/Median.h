#pragma once
// The median of a benchmark's timed runs: robust against the odd run a busy machine slows down.

#include <algorithm>
#include <vector>

namespace bench {

[[nodiscard]] inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
