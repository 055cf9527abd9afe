// The wallet of the gameplay scene: balances, the counting labels, the rewarded doubling and the
// links of the level end window.

#include <cstdlib>

#include "audio/SoundManager.h"
#include "core/ads/AdNetwork.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/platform/DeviceServices.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "flow/WalletMath.h"
#include "services/FacebookManager.h"
#include "services/PrimaryAds.h"

namespace cs {

namespace {

// The integer a label shows now; what a counting animation starts from.
int shownInteger(const Text* label) {
    if (!label) return 0;
    const std::string& t = label->getText();
    std::string digits;
    for (char c : t)
        if ((c >= '0' && c <= '9') || (c == '-' && digits.empty())) digits.push_back(c);
    return digits.empty() || digits == "-" ? 0 : std::atoi(digits.c_str());
}

// The step of both counters: a tenth of what is left, plus one, so it always arrives.
int countStep(int start, int end) { return start + (end - start) / 10 + 1; }

// `balance` + `amount`, or the balance as it was when the amount is negative.
void addTo(int& balance, int amount, const char* what) {
    if (amount < 0) {
        Log::error("Game", std::string("refused to add ") + std::to_string(amount) + " to the " + what +
                               ": an amount to add cannot be negative");
        return;
    }
    balance = wallet::saturatingAdd(balance, amount);
}

bool spendFrom(int& balance, int amount, const char* what) {
    if (amount < 0 || amount > balance) {
        Log::error("Game", std::string("refused to spend ") + std::to_string(amount) + " of the " + what + " (balance " +
                               std::to_string(balance) + "): " +
                               (amount < 0 ? "an amount to spend cannot be negative" : "that is more than the balance"));
        return false;
    }
    balance -= amount;
    return true;
}

}  // namespace

void GameManager::addCoins(int amount) { addTo(coins, amount, "coins"); }
bool GameManager::spendCoins(int amount) { return spendFrom(coins, amount, "coins"); }
void GameManager::addEarnedCoins(int amount) { addTo(earnedCoins, amount, "coins earned in this run"); }
void GameManager::addMoney(int amount) { addTo(money, amount, "money"); }
bool GameManager::spendMoney(int amount) { return spendFrom(money, amount, "money"); }
void GameManager::addEarnedMoney(int amount) { addTo(earnedMoney, amount, "money earned in this run"); }
void GameManager::addXP(int amount) { addTo(xp, amount, "experience"); }

void GameManager::saveCoins() {
    Prefs::setInt(prefkeys::kCoins, coins);
    Prefs::save();
}

void GameManager::saveMoney() {
    Prefs::setInt(prefkeys::kMoney, money);
    Prefs::save();
}

void GameManager::saveXP() {
    Prefs::setInt(prefkeys::kXP, xp);
    Prefs::save();
}

void GameManager::updateCoinsText() {
    if (Text* label = textAt(canvas.get(), "Coins/Text")) label->setText(std::to_string(coins));
}

void GameManager::updateCoinsTextAnimated() {
    Text* label = textAt(canvas.get(), "Coins/Text");
    startSequence(coinsSequence(shownInteger(label), coins));
}

Sequence GameManager::coinsSequence(int start, int end) {
    while (start < end) {
        start = countStep(start, end);
        if (Text* label = textAt(canvas.get(), "Coins/Text")) label->setText(std::to_string(start));
        if (SoundManager::ins) SoundManager::ins->playTick(SoundManager::ins->coinSound);
        co_await wait(0.05f);
    }
    // Also a balance that went down: shown at once.
    if (Text* label = textAt(canvas.get(), "Coins/Text")) label->setText(std::to_string(end));
}

void GameManager::updateEarnedTextAnimated() {
    if (moneyAnimation) return;
    if (!scene().presented()) {
        // Nobody sees it count (a headless run; the skid marks ask every step): the texts take the
        // sum at once, and only when there is something new to show.
        const bool windowOpen = levelEndWindow && levelEndWindow->activeSelf();
        if (earnedShown_ && earnedMoney == previousEarnedMoney && !windowOpen) return;
        showEarned(earnedMoney);
        previousEarnedMoney = earnedMoney;
        earnedShown_ = true;
        return;
    }
    moneyAnimation = true;
    startSequence(earnedSequence(previousEarnedMoney, earnedMoney));
}

void GameManager::showEarned(int value) {
    if (Text* label = textAt(scene().find("Canvas"), "Dashboard/MoneyPanel/MoneyText")) label->setText(format::n0(value));
    // The level end window shows the same count while it is open.
    if (levelEndWindow && levelEndWindow->activeSelf())
        if (Text* window = textAt(levelEndWindow.get(), "Coins/Text")) window->setText(format::n0(value));
}

Sequence GameManager::earnedSequence(int start, int end) {
    while (start < end) {
        start = countStep(start, end);
        showEarned(start);
        co_await wait(0.05f);
    }
    showEarned(end);
    // The level end window shows what the run pays. Money earned while the label counted (the
    // placement right after a best lap on the last lap) is counted on there rather than left off.
    if (levelEndWindow && levelEndWindow->activeSelf() && earnedMoney > end) {
        startSequence(earnedSequence(end, earnedMoney));
        co_return;
    }
    moneyAnimation = false;
    // Money earned while the label counted is shown from the next request on.
    previousEarnedMoney = earnedMoney;
    earnedShown_ = true;
}

void GameManager::watchAdForReward() {
    setActiveAt(levelEndWindow.get(), "RewardButton", false);
    if (PrimaryAds::ins) PrimaryAds::ins->UserChoseToWatchAd("X2", -1);
}

void GameManager::OnUserEarnedReward(const ads::Reward&) {
    // The second payment and the fresh interstitial count in one commit.
    auto deal = Prefs::transaction();
    addMoney(earnedMoney);
    earnedMoney = wallet::saturatingAdd(earnedMoney, earnedMoney);
    updateCoinsTextAnimated();
    updateEarnedTextAnimated();
    saveMoney();
    adsCounter = 0;
    Prefs::setInt(prefkeys::kAdsCounter, 0);
    Prefs::save();
}

void GameManager::OnRewardedButtonClicked() { setActiveAt(levelEndWindow.get(), "Coins/RewardedButton", false); }

void GameManager::OnDailyRewardCoins(int amount) {
    addCoins(amount);
    saveCoins();
    updateCoinsTextAnimated();
}

void GameManager::rateGame() {
    const PlatformId p = Device::services().platform();
    const std::string& link = p == PlatformId::Android                              ? androidStoreLink
                              : (p == PlatformId::IPhone || p == PlatformId::MacOS) ? appleStoreLink
                                                                                    : std::string();
    if (!link.empty()) Device::services().openUrl(link);
    Prefs::setInt(prefkeys::kUserRatedGame, 1);
    Prefs::save();
    userRatedGame = 1;
    setActiveAt(levelEndWindow.get(), "RateButton", false);
}

void GameManager::facebookShare() {
    if (!FacebookManager::ins) {
        Log::warning("Game", "the scene has no FacebookManager; the share button does nothing");
        return;
    }
    FacebookManager::ins->shareLink(shareLink);
}

void GameManager::resetGame() {
    Prefs::setInt(prefkeys::kCurrentLevel, 1);
    Prefs::setInt(prefkeys::kCoins, 0);
    Prefs::save();
    // The balance in hand goes too: the next purchase or pick-up saves `coins`, which would
    // otherwise write the old balance back over the reset.
    coins = 0;
    updateCoinsText();
}

}  // namespace cs
