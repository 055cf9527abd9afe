#pragma once
// The garage's daily-reward badge: shown on start when the calendar on the same object has a reward
// waiting, and hidden once the day's reward has been claimed (a badge that stayed on would promise
// a reward that is no longer there).

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DailyRewards;

class DailyRewardsController : public Component {
public:
    static void describe(Fields<DailyRewardsController>& f);

    void OnStart() override;

    /// The badge; the scene decides how it starts (normally hidden).
    Ref<SceneObject> dailyRewardsImage;
    Ref<DailyRewards> dailyRewards;  // found on start, on this object

private:
    void OnPrizeClaimed();
};

}  // namespace cs
