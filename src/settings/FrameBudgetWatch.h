#pragma once
// Tells sustained slow frames from passing ones. Frame times are gathered in blocks of half a
// second (of real time); a block is slow when its 90th percentile is over 1.25 times the frame
// budget, and the watch fires after six slow blocks in a row, three seconds. A spike, or two
// seconds of hitches wherever they fall, never makes six; the first seconds after a start or a
// firing are not judged at all (a scene's first frames build meshes and upload textures, and a
// quality change rebuilds the render targets).

#include <vector>

namespace cs {

class FrameBudgetWatch {
public:
    struct Settings {
        double budgetMs = 1000.0 / 60.0;  // ms per frame the frame-rate cap allows
        double overFactor = 1.25;         // a block is slow above this times the budget
        double percentile = 90.0;         // of the block's frame times
        double blockSeconds = 0.5;
        int slowBlocks = 6;               // slow blocks in a row that fire
        double warmUpSeconds = 2.0;       // not judged after a start, a restart or a firing
    };

    FrameBudgetWatch() = default;
    explicit FrameBudgetWatch(const Settings& settings) : settings_(settings) {}

    /// Adds one frame's time (ms, real time). True when it completes a run of slow blocks; the
    /// watch then starts over, warm-up included.
    bool addFrame(double ms);
    /// Forgets every frame so far and warms up again (a pause, a new budget).
    void restart();
    void setBudgetMs(double ms);
    [[nodiscard]] const Settings& settings() const { return settings_; }

private:
    Settings settings_;
    double warmedMs_ = 0;  // time seen since the start, up to the warm-up
    std::vector<double> block_;
    double blockMs_ = 0;
    int slowInARow_ = 0;
};

}  // namespace cs
