#pragma once
// Receives the calendar's claims: logs the reward, adds its amount to the running total
// "MY_REWARD_KEY", and pays coin rewards into the coin wallet, where the in-level shop spends them.
// In the gameplay scene the coins go through GameManager (which keeps the balance in memory and
// would otherwise write its older value back); elsewhere (the garage, where nothing holds the coin
// balance) straight into "Coins". An optional label shows the coin balance and counts up to the new
// one with the coin sound, so the player sees the reward arrive.

#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"

namespace cs {

class Text;

class IntegrationDailyRewards : public Component {
public:
    static void describe(Fields<IntegrationDailyRewards>& f);

    void OnEnable() override;
    void OnDisable() override;

    void OnClaimPrizeDailyRewards(int day);

    /// Optional: a label that shows the coin balance ("n0").
    Ref<Text> coinsText;

private:
    void payIntoWallet(const std::string& unit, int amount);
    [[nodiscard]] static int coinBalance();
    Sequence countCoins(int start, int end);

    Event::Handle claimHandle_ = 0;
    int shownCoins_ = 0;
};

}  // namespace cs
