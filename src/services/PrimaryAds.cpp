/*
 * Holds one rewarded ad, one interstitial and one banner of the primary ad network. The first two
 * are requested on creation, so that they can be ready when a show call comes; the banner waits
 * for RequestBanner. A rewarded ad runs from UserChoseToWatchAd, which notes what the player asked
 * for, to HandleUserEarnedReward, which announces the result through onUserEarnedReward.
 */
#include "services/PrimaryAds.h"

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"

namespace cs {

void PrimaryAds::describe(Fields<PrimaryAds>& f) {
    f.add("loadingWindow", &PrimaryAds::loadingWindow);
    f.add("rewardedUnitId", &PrimaryAds::rewardedUnitId);
    f.add("interstitialUnitId", &PrimaryAds::interstitialUnitId);
    f.add("bannerUnitId", &PrimaryAds::bannerUnitId);
}

void PrimaryAds::OnCreate() {
    ins = this;
    GameAds::current = this;
    if (loadingWindow) loadingWindow->setActive(false);
    CreateAndLoadRewardedAd();
    RequestInterstitial();
}

void PrimaryAds::OnDestroy() {
    // The ads' callbacks capture this, so the ads are let go before the component is gone.
    interstitial.reset();
    bannerView.reset();
    rewardedAd.reset();
    if (ins == this) ins = nullptr;
    if (GameAds::current == this) GameAds::current = nullptr;
}

void PrimaryAds::CreateAndLoadRewardedAd() {
    rewardedAd = ads::AdServices::primary().createRewarded(rewardedUnitId);
    // The handlers are set before load(), so an event raised during loading finds them in place.
    rewardedAd->onLoaded = [this] { HandleRewardedAdLoaded(); };
    rewardedAd->onOpening = [this] { HandleRewardedAdOpening(); };
    rewardedAd->onEarnedReward = [this](const ads::Reward& r) { HandleUserEarnedReward(r); };
    rewardedAd->onClosed = [this] { HandleRewardedAdClosed(); };
    rewardedAd->load();
}

void PrimaryAds::RequestInterstitial() {
    interstitial = ads::AdServices::primary().createInterstitial(interstitialUnitId);
    interstitial->onClosed = [this] { HandleOnAdClosed(); };
    interstitial->load();
}

void PrimaryAds::UserChoseToWatchAd(std::string _rewardType, int _rewardId) {
    // Without a loaded ad the request is dropped and the earlier rewardType and rewardId stay.
    if (!isRewardedAdLoaded()) return;
    rewardType = std::move(_rewardType);
    rewardId = _rewardId;
    rewardedAd->show();
}

bool PrimaryAds::isRewardedAdLoaded() const { return rewardedAd && rewardedAd->isLoaded(); }

void PrimaryAds::showInterstitial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void PrimaryAds::RequestBanner() {
    // Releases the old banner before the new one is created, so the two are not held together.
    destroyBanner();
    bannerView = ads::AdServices::primary().createBanner(bannerUnitId, ads::BannerPosition::Top);
    bannerView->load();
    bannerStartTime = Time::time();
}

void PrimaryAds::refreshBannerAd() {
    // A banner requested at 40 s is kept by a refresh at 50 s and replaced from 55 s on.
    // destroyBanner leaves the start time alone, so a later refresh can bring a removed banner
    // back.
    if (Time::time() - bannerStartTime < 15.0f) return;
    destroyBanner();
    RequestBanner();
}

void PrimaryAds::destroyBanner() { bannerView.reset(); }

void PrimaryAds::HandleRewardedAdLoaded() { Log::info("Ads", "HandleRewardedAdLoaded event received"); }
void PrimaryAds::HandleRewardedAdOpening() { Log::info("Ads", "HandleRewardedAdOpening event received"); }
void PrimaryAds::HandleRewardedAdClosed() { Log::info("Ads", "HandleRewardedAdClosed event received"); }
void PrimaryAds::HandleOnAdClosed() { Log::info("Ads", "HandleAdClosed event received"); }

void PrimaryAds::HandleUserEarnedReward(const ads::Reward& reward) {
    Log::info("Ads", "HandleRewardedAdRewarded event received for " + format::f0(reward.amount) + " " + reward.type);
    // Stored before the event is raised, so listeners that read lastReward get this ad's reward.
    lastReward = reward;
    onUserEarnedReward.invoke();
}

}  // namespace cs
