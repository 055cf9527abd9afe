/*
 * Turns a claimed calendar day into stored rewards while DailyRewards::claimPrize is still
 * running. The claim event brings only a day number, so the reward is looked up in the scene's
 * calendar before it reaches the total and the wallet. shownCoins_ keeps the number last put on
 * the label, from which the next count-up starts.
 */
#include "services/IntegrationDailyRewards.h"

#include <algorithm>
#include <cctype>

#include "audio/SoundManager.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "flow/Wallet.h"
#include "flow/WalletMath.h"
#include "services/DailyRewards.h"

namespace cs {

namespace {

bool sameWord(const std::string& a, std::string_view b) {
    // The sizes are compared first because std::equal walks b for the whole length of a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void IntegrationDailyRewards::describe(Fields<IntegrationDailyRewards>& f) {
    f.add("coinsText", &IntegrationDailyRewards::coinsText);
}

void IntegrationDailyRewards::OnEnable() {
    claimHandle_ = DailyRewards::onClaimPrize.subscribe(*this, [this] { OnClaimPrizeDailyRewards(DailyRewards::claimedDay()); });
    shownCoins_ = coinBalance();
    if (coinsText) coinsText->setText(format::n0(shownCoins_));
}

void IntegrationDailyRewards::OnDisable() {
    DailyRewards::onClaimPrize.unsubscribe(claimHandle_);
    claimHandle_ = 0;
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
    // The event and the claimed day are class-wide, but the reward list belongs to a calendar
    // instance.
    if (!DailyRewards::ins) {
        Log::warning("DailyRewards", "a claim of day " + std::to_string(day) + " arrived with no calendar in the scene; nothing stored");
        return;
    }
    const DailyRewards::Reward reward = DailyRewards::ins->GetReward(day);
    Log::info("DailyRewards", reward.unit);
    Log::info("DailyRewards", std::to_string(reward.reward));
    // The total counts what was given; an authored negative amount takes nothing away from it.
    if (reward.reward > 0)
        Prefs::setInt(prefkeys::kMyRewardKey, wallet::saturatingAdd(Prefs::getInt(prefkeys::kMyRewardKey, 0), reward.reward));
    Prefs::save();
    payIntoWallet(reward.unit, reward.reward);
}

void IntegrationDailyRewards::payIntoWallet(const std::string& unit, int amount) {
    if (amount <= 0) return;
    if (!sameWord(unit, "Coins")) {
        Log::info("DailyRewards", "\"" + unit + "\" is not a currency of the wallet; the reward counts only in the total");
        return;
    }
    if (GameManager::ins) {
        GameManager::ins->OnDailyRewardCoins(amount);
    } else {
        wallet::add(wallet::Balance::Coins, amount);
        wallet::save(wallet::Balance::Coins);
    }
    if (coinsText) {
        // Ends a count-up still running, which would otherwise write to the label in turn with the
        // new one.
        stopAllSequences();
        startSequence(countCoins(shownCoins_, coinBalance()));
    }
}

int IntegrationDailyRewards::coinBalance() {
    return wallet::balance(wallet::Balance::Coins);
}

// The wallet's counting rule: a tenth of what is left plus one every 0.05 s, with the coin sound.
Sequence IntegrationDailyRewards::countCoins(int start, int end) {
    // The step never exceeds what is left, so the count lands exactly on end: 0 to 25 goes 3, 6,
    // 8, 10, 12, 14, 16, 17, then by ones. When end is not above start, the label jumps straight
    // to it.
    while (start < end) {
        start += (end - start) / 10 + 1;
        shownCoins_ = start;
        if (coinsText) coinsText->setText(format::n0(start));
        if (SoundManager::ins) SoundManager::ins->playTick(SoundManager::ins->coinSound);
        co_await wait(0.05f);
    }
    shownCoins_ = end;
    if (coinsText) coinsText->setText(format::n0(end));
}

}  // namespace cs
