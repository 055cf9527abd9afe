// The gameplay scene's side of the wallet (flow/Wallet.h holds the balances): the run's earnings,
// the counting labels, the rewarded doubling and the links of the level end window.

#include <cstdlib>

#include "audio/SoundManager.h"
#include "core/ads/AdNetwork.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/platform/DeviceServices.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/ui/Text.h"
#include "flow/AdHooks.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "flow/Wallet.h"
#include "flow/WalletMath.h"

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

void addRunTotal(int& total, int amount, const char* what) {
    if (amount < 0) {
        Log::error("Game", std::string("refused to add ") + std::to_string(amount) + " to the " + what +
                               ": an amount to add cannot be negative");
        return;
    }
    total = wallet::saturatingAdd(total, amount);
}

using wallet::Balance;

}  // namespace

// The balances are the wallet's; these are the gameplay scene's ways into it.
void GameManager::addCoins(int amount) { wallet::add(Balance::Coins, amount); }
bool GameManager::spendCoins(int amount) { return wallet::spend(Balance::Coins, amount); }
void GameManager::saveCoins() { wallet::save(Balance::Coins); }
void GameManager::addMoney(int amount) { wallet::add(Balance::Money, amount); }
bool GameManager::spendMoney(int amount) { return wallet::spend(Balance::Money, amount); }
void GameManager::saveMoney() { wallet::save(Balance::Money); }
void GameManager::addXP(int amount) { wallet::add(Balance::XP, amount); }
void GameManager::saveXP() { wallet::save(Balance::XP); }
int GameManager::getCoins() const { return wallet::balance(Balance::Coins); }

// The run's earnings are no balance: they are paid into the wallet at the level's end.
void GameManager::addEarnedCoins(int amount) { addRunTotal(earnedCoins, amount, "coins earned in this run"); }
void GameManager::addEarnedMoney(int amount) { addRunTotal(earnedMoney, amount, "money earned in this run"); }

void GameManager::updateCoinsText() {
    if (Text* label = textAt(canvas.get(), "Coins/Text")) label->setText(std::to_string(getCoins()));
}

void GameManager::updateCoinsTextAnimated() {
    Text* label = textAt(canvas.get(), "Coins/Text");
    startSequence(coinsSequence(shownInteger(label), getCoins()));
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
    if (GameAds::current) GameAds::current->UserChoseToWatchAd("X2", -1);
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
    if (!LinkSharing::current) {
        Log::warning("Game", "the scene has no FacebookManager; the share button does nothing");
        return;
    }
    LinkSharing::current->shareLink(shareLink);
}

void GameManager::resetGame() {
    Prefs::setInt(prefkeys::kCurrentLevel, 1);
    wallet::clear(Balance::Coins);
    Prefs::save();
    updateCoinsText();
}

}  // namespace cs
