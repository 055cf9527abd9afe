/*
 * Keeps one banner handle: creation requests the banner at the authored position, a refresh swaps
 * it for a new request, and destruction releases it.
 */
#include "services/PrimaryBanner.h"

#include "core/ads/OfflineAdNetwork.h"

namespace cs {

void PrimaryBanner::describe(Fields<PrimaryBanner>& f) {
    f.add("adPosition", &PrimaryBanner::adPosition);
    f.add("bannerUnitId", &PrimaryBanner::bannerUnitId);
}

void PrimaryBanner::OnCreate() { RequestBanner(); }

void PrimaryBanner::OnDestroy() { bannerView.reset(); }

void PrimaryBanner::RequestBanner() {
    bannerView = ads::AdServices::primary().createBanner(bannerUnitId, adPosition);
    bannerView->load();
}

void PrimaryBanner::refreshBannerAd() {
    // Released first, so the old and new banners do not overlap.
    bannerView.reset();
    RequestBanner();
}

}  // namespace cs
