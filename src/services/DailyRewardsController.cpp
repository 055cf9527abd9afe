/*
 * Keeps a badge in step with the DailyRewards component beside it. OnStart only ever switches it
 * on, then subscribes to the claim event, whose handler only switches it off.
 */
#include "services/DailyRewardsController.h"

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "services/DailyRewards.h"

namespace cs {

void DailyRewardsController::describe(Fields<DailyRewardsController>& f) {
    f.add("dailyRewardsImage", &DailyRewardsController::dailyRewardsImage);
}

void DailyRewardsController::OnStart() {
    dailyRewards = Ref<DailyRewards>(getComponent<DailyRewards>());
    if (!dailyRewards) {
        Log::warning("DailyRewards", object().path() + " [DailyRewardsController]: no DailyRewards on this object; the badge stays as the scene set it");
        return;
    }
    if (!dailyRewardsImage)
        Log::warning("DailyRewards", object().path() + " [DailyRewardsController].dailyRewardsImage: not set; no badge will show");
    if (dailyRewardsImage && dailyRewards->GetAvailableRewards() > 0) dailyRewardsImage->setActive(true);
    DailyRewards::onClaimPrize.subscribe(this, &DailyRewardsController::OnPrizeClaimed);
}

void DailyRewardsController::OnPrizeClaimed() {
    // claimPrize has stored the claim by the time this runs, so the count is 0 after a normal
    // claim and the badge goes out.
    if (dailyRewardsImage && dailyRewards && dailyRewards->GetAvailableRewards() == 0) dailyRewardsImage->setActive(false);
}

}  // namespace cs
