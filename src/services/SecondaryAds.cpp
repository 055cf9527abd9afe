/*
 * Loads one interstitial of the second network and shows it on request. Creation picks the
 * platform's placement and then loads, because the load reads `_adUnitId`. The network answers
 * through lambdas that pass the placement to the listener methods, where failures are logged and
 * the other reports have no effect.
 */
#include "services/SecondaryAds.h"

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/platform/Platform.h"

namespace cs {

void SecondaryAds::describe(Fields<SecondaryAds>& f) {
    f.add("_androidAdUnitId", &SecondaryAds::_androidAdUnitId);
    f.add("_iOsAdUnitId", &SecondaryAds::_iOsAdUnitId);
}

void SecondaryAds::OnCreate() {
    ins = this;
    // Every platform other than the iPhone takes the Android placement, desktop included.
    _adUnitId = currentPlatform() == PlatformId::IPhone ? _iOsAdUnitId : _androidAdUnitId;
    LoadAd();
}

void SecondaryAds::OnDestroy() {
    ad_.reset();
    if (ins == this) ins = nullptr;
}

void SecondaryAds::LoadAd() {
    Log::info("Ads", "Loading Ad: " + _adUnitId);
    // The handle dies with this component, and its callbacks with it.
    ad_ = ads::AdServices::secondary().createInterstitial(_adUnitId);
    // Copied into the callbacks, so a report names the placement this ad was loaded for even if
    // `_adUnitId` changes later.
    const std::string placement = _adUnitId;
    ad_->onLoaded = [this, placement] { OnAdLoaded(placement); };
    ad_->onFailedToLoad = [this, placement](const ads::AdError& e) { OnAdFailedToLoad(placement, e.name, e.message); };
    ad_->onOpening = [this, placement] { OnShowStart(placement); };
    ad_->onClosed = [this, placement] { OnShowComplete(placement); };
    ad_->load();
}

void SecondaryAds::ShowAd() {
    Log::info("Ads", "Showing Ad: " + _adUnitId);
    // The network reports a show of nothing loaded as a show failure.
    if (!ad_ || !ad_->isLoaded()) {
        // Reported through the same listener with the same kind of arguments as a network error,
        // so a failed show leaves one form of log line.
        OnShowFailure(_adUnitId, "NOT_READY", "no ad is loaded for this placement");
        return;
    }
    ad_->show();
}

void SecondaryAds::OnAdLoaded(const std::string&) {}
void SecondaryAds::OnShowStart(const std::string&) {}
void SecondaryAds::OnShowClick(const std::string&) {}
void SecondaryAds::OnShowComplete(const std::string&) {}

void SecondaryAds::OnAdFailedToLoad(const std::string& placement, const std::string& error, const std::string& message) {
    Log::warning("Ads", "Error loading Ad Unit: " + placement + " - " + error + " - " + message);
}

void SecondaryAds::OnShowFailure(const std::string& placement, const std::string& error, const std::string& message) {
    Log::warning("Ads", "Error showing Ad Unit " + placement + ": " + error + " - " + message);
}

}  // namespace cs
