#pragma once
// A banner of the first network on its own, for a scene without PrimaryAds: requested on creation
// at `adPosition`, replaced by refreshBannerAd, gone with the scene.

#include <memory>
#include <string>

#include "core/ads/AdNetwork.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class PrimaryBanner : public Component {
public:
    static void describe(Fields<PrimaryBanner>& f);

    void OnCreate() override;
    void OnDestroy() override;

    void RequestBanner();
    /// Destroys the banner and requests a new one (no time limit, unlike PrimaryAds).
    void refreshBannerAd();

    // Authored.
    ads::BannerPosition adPosition = ads::BannerPosition::Bottom;
    std::string bannerUnitId = "house-banner";  // the banner unit PrimaryAds uses too

    std::unique_ptr<ads::BannerView> bannerView;
};

}  // namespace cs
