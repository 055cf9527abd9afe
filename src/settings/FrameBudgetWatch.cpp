/*
 * Adds frame times into blocks, judges each full block by one percentile and counts slow blocks in
 * a row, starting over once the count is reached.
 */
#include "settings/FrameBudgetWatch.h"

#include <algorithm>
#include <cmath>

namespace cs {

bool FrameBudgetWatch::addFrame(double ms) {
    if (!std::isfinite(ms) || ms < 0) return false;
    if (warmedMs_ < settings_.warmUpSeconds * 1000.0) {
        warmedMs_ += ms;
        return false;
    }
    block_.push_back(ms);
    blockMs_ += ms;
    if (blockMs_ < settings_.blockSeconds * 1000.0) return false;

    // Nearest-rank percentile of the block.
    const size_t rank = static_cast<size_t>(std::ceil(settings_.percentile / 100.0 * static_cast<double>(block_.size())));
    // With 31 frames at the 90th percentile the rank is ceil(27.9) = 28, so index 27.
    const size_t index = std::min(block_.size() - 1, rank > 0 ? rank - 1 : 0);
    std::nth_element(block_.begin(), block_.begin() + static_cast<long>(index), block_.end());
    const bool slow = block_[index] > settings_.overFactor * settings_.budgetMs;
    block_.clear();
    blockMs_ = 0;
    slowInARow_ = slow ? slowInARow_ + 1 : 0;
    if (slowInARow_ < settings_.slowBlocks) return false;
    restart();
    return true;
}

void FrameBudgetWatch::restart() {
    warmedMs_ = 0;
    block_.clear();
    blockMs_ = 0;
    slowInARow_ = 0;
}

void FrameBudgetWatch::setBudgetMs(double ms) {
    // Written as !(ms > 0) so that NaN is refused too. Setting the same budget again keeps the run
    // in progress.
    if (!(ms > 0) || !std::isfinite(ms)) return;
    if (ms != settings_.budgetMs) restart();
    settings_.budgetMs = ms;
}

}  // namespace cs
