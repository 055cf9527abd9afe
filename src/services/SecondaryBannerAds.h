#pragma once
// The second network's banner. Nothing in the game's flows loads it.
//
// The built-in network draws a banner from the moment it has loaded until its handle goes, so here
// loading also shows it and hiding lets the handle go (the next show loads again).

#include <memory>
#include <string>

#include "core/ads/AdNetwork.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SecondaryBannerAds : public Component {
public:
    static inline SecondaryBannerAds* ins = nullptr;
    static void describe(Fields<SecondaryBannerAds>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void LoadBanner();

    // Authored.
    ads::BannerPosition _bannerPosition = ads::BannerPosition::Bottom;
    std::string _androidAdUnitId = "Banner_Android";
    std::string _iOsAdUnitId = "Banner_iOS";

    std::string _adUnitId;

private:
    void OnBannerLoaded();
    void OnBannerError(const std::string& message);
    void ShowBannerAd();
    void HideBannerAd();

    ads::BannerPosition position_ = ads::BannerPosition::Bottom;  // the network's banner position
    std::unique_ptr<ads::BannerView> banner_;
};

}  // namespace cs
