/*
 * Takes one rewarded video from load to reward. OnCreate picks the ad unit and calls LoadAd, which
 * ties the handle's callbacks to the listener methods here. ShowAd stores what the video is for in
 * `rewardType` and `id`, and OnShowComplete reads them back once the video has closed, so both
 * must stay untouched while it plays. Only a showing that earned its reward writes the hand-over
 * keys and schedules showTestWindow.
 */
#include "services/SecondaryRewardedAds.h"

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/platform/Platform.h"
#include "core/scene/SceneObject.h"
#include "flow/PrefKeys.h"
#include "services/TestDriveOffer.h"

namespace cs {

void SecondaryRewardedAds::describe(Fields<SecondaryRewardedAds>& f) {
    f.add("loadingWindow", &SecondaryRewardedAds::loadingWindow);
    f.add("_androidAdUnitId", &SecondaryRewardedAds::_androidAdUnitId);
    f.add("_iOSAdUnitId", &SecondaryRewardedAds::_iOSAdUnitId);
    f.add("rewardType", &SecondaryRewardedAds::rewardType);
    f.add("id", &SecondaryRewardedAds::id);
}

void SecondaryRewardedAds::OnCreate() {
    ins = this;
    if (loadingWindow) loadingWindow->setActive(false);
    // The platform the game is built for.
    _adUnitId = currentPlatform() == PlatformId::IPhone ? _iOSAdUnitId : _androidAdUnitId;
    // Cleared before LoadAd, so a load that answers at once is not overwritten.
    adsLoaded = false;
    LoadAd();
}

void SecondaryRewardedAds::OnDestroy() {
    ad_.reset();
    // A component created later may have taken `ins` over; its pointer is left alone.
    if (ins == this) ins = nullptr;
}

void SecondaryRewardedAds::LoadAd() {
    Log::info("Ads", "Loading Ad: " + _adUnitId);
    // The handle dies with this component, and its callbacks with it.
    ad_ = ads::AdServices::secondary().createRewarded(_adUnitId);
    // Each callback carries the unit it was loaded for, which the listeners compare with the
    // current `_adUnitId`.
    const std::string placement = _adUnitId;
    ad_->onLoaded = [this, placement] { OnAdLoaded(placement); };
    ad_->onFailedToLoad = [this, placement](const ads::AdError& e) { OnAdFailedToLoad(placement, e.name, e.message); };
    ad_->onOpening = [this, placement] {
        // A reward earned in an earlier showing must not count for this one.
        earned_ = false;
        OnShowStart(placement);
    };
    // Only noted here; the reward is acted on when the video closes, so it has to be reported
    // before that.
    ad_->onEarnedReward = [this](const ads::Reward&) { earned_ = true; };
    ad_->onClosed = [this, placement] {
        OnShowComplete(placement, earned_ ? ShowCompletionState::Completed : ShowCompletionState::Skipped);
    };
    ad_->onFailedToShow = [this, placement](const ads::AdError& e) { OnShowFailure(placement, e.name, e.message); };
    // Last, so that the listeners are in place however soon the network answers.
    ad_->load();
}

void SecondaryRewardedAds::ShowAd(std::string _rewardType, int _id) {
    rewardType = std::move(_rewardType);
    id = _id;
    adsLoaded = false;
    // No check here that a video is loaded: the network reports that as a show failure.
    if (!ad_ || !ad_->isLoaded()) {
        // Ends in the same listener as the network's own show failures: a log line, with no keys
        // written.
        OnShowFailure(_adUnitId, "NOT_READY", "no video is loaded for this placement");
        return;
    }
    ad_->show();
}

void SecondaryRewardedAds::OnAdLoaded(const std::string& placement) {
    Log::info("Ads", "Ad Loaded: " + placement);
    if (placement == _adUnitId) adsLoaded = true;
}

void SecondaryRewardedAds::OnShowComplete(const std::string& placement, ShowCompletionState state) {
    if (placement != _adUnitId || state != ShowCompletionState::Completed) return;
    // Only one of the two test fields carries `id`, the other is -1: "Test_Car" with id 3 writes
    // level 1, testLevel -1, testVehicle 3, while "Test_Track" with id 3 writes testLevel 3,
    // testVehicle -1.
    if (rewardType == "Test_Car") prefkeys::writeHandOver({.level = 1, .testLevel = -1, .testVehicle = id});
    else if (rewardType == "Test_Track") prefkeys::writeHandOver({.testLevel = id, .testVehicle = -1});
    // The keys are written by now, so they are in place when the window is offered.
    invoke(&SecondaryRewardedAds::showTestWindow, 0.3f);
    Log::info("Ads", "Rewarded ad completed: " + rewardType);
}

void SecondaryRewardedAds::showTestWindow() {
    // `current` is null in a scene without a garage; the keys already written stay as they are.
    if (TestDriveOffer::current) TestDriveOffer::current->showTestWindow(rewardType);
    else Log::info("Ads", "no garage in this scene to offer the test drive \"" + rewardType + "\"");
}

void SecondaryRewardedAds::OnShowStart(const std::string&) {}
void SecondaryRewardedAds::OnShowClick(const std::string&) {}

void SecondaryRewardedAds::OnAdFailedToLoad(const std::string& placement, const std::string& error, const std::string& message) {
    Log::warning("Ads", "Error loading Ad Unit " + placement + ": " + error + " - " + message);
}

void SecondaryRewardedAds::OnShowFailure(const std::string& placement, const std::string& error, const std::string& message) {
    Log::warning("Ads", "Error showing Ad Unit " + placement + ": " + error + " - " + message);
}

}  // namespace cs
