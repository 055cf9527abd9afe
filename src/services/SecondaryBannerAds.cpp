/*
 * Owns the second network's banner, where having a handle means the banner is wanted. Creation
 * picks the placement and the start copies the authored position, so both steps come before a load
 * that should use them. Showing loads a banner if there is none, and hiding drops the handle.
 */
#include "services/SecondaryBannerAds.h"

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/platform/Platform.h"

namespace cs {

void SecondaryBannerAds::describe(Fields<SecondaryBannerAds>& f) {
    f.add("_bannerPosition", &SecondaryBannerAds::_bannerPosition);
    f.add("_androidAdUnitId", &SecondaryBannerAds::_androidAdUnitId);
    f.add("_iOsAdUnitId", &SecondaryBannerAds::_iOsAdUnitId);
}

void SecondaryBannerAds::OnCreate() {
    ins = this;
    _adUnitId = currentPlatform() == PlatformId::IPhone ? _iOsAdUnitId : _androidAdUnitId;
}

void SecondaryBannerAds::OnStart() { position_ = _bannerPosition; }

void SecondaryBannerAds::OnDestroy() {
    banner_.reset();
    if (ins == this) ins = nullptr;
}

void SecondaryBannerAds::LoadBanner() {
    banner_ = ads::AdServices::secondary().createBanner(_adUnitId, position_);
    banner_->onLoaded = [this] { OnBannerLoaded(); };
    banner_->onFailedToLoad = [this](const ads::AdError& e) { OnBannerError(e.message); };
    banner_->load();
}

void SecondaryBannerAds::OnBannerLoaded() { Log::info("Ads", "Banner loaded"); }
void SecondaryBannerAds::OnBannerError(const std::string& message) { Log::warning("Ads", "Banner Error: " + message); }

void SecondaryBannerAds::ShowBannerAd() {
    // A banner still loading already has its handle, so repeated calls do not request it again.
    if (!banner_) LoadBanner();
}

void SecondaryBannerAds::HideBannerAd() { banner_.reset(); }

}  // namespace cs
