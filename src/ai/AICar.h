#pragma once
// The computer driver of an opponent car. The car's input processing reads its outputs each
// physics step: `left` (≤ 0) and `right` (≥ 0) steering, `acc` (0..1) and `dcc` (−1..0) pedals and
// the hand brake `hb`. The route-following driver that sets them is its own piece of work; until it
// runs, the outputs stay at rest and the opponent stands on the grid.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class AICar : public Component {
public:
    static void describe(Fields<AICar>& f);

    /// The car crossed the finish line: counts a lap under the same rule as the player's (up to
    /// three route markers missed), timed by the race clock; after the last lap the car's track is
    /// completed.
    void OnTrackFinish();

    float left = 0;
    float right = 0;
    float acc = 0;
    float dcc = 0;
    bool hb = false;
};

}  // namespace cs
