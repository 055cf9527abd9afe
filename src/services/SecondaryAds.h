#pragma once
// The second network's interstitial. Loaded on creation; nothing in the game's flows shows it.

#include <memory>
#include <string>

#include "core/ads/AdNetwork.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SecondaryAds : public Component {
public:
    static inline SecondaryAds* ins = nullptr;
    static void describe(Fields<SecondaryAds>& f);

    void OnCreate() override;
    void OnDestroy() override;

    void LoadAd();
    void ShowAd();

    // The network's load and show listeners.
    void OnAdLoaded(const std::string& placement);
    void OnAdFailedToLoad(const std::string& placement, const std::string& error, const std::string& message);
    void OnShowFailure(const std::string& placement, const std::string& error, const std::string& message);
    void OnShowStart(const std::string& placement);
    void OnShowClick(const std::string& placement);
    void OnShowComplete(const std::string& placement);

    // Authored placements.
    std::string _androidAdUnitId = "Interstitial_Android";
    std::string _iOsAdUnitId = "Interstitial_iOS";

    std::string _adUnitId;

private:
    std::unique_ptr<ads::InterstitialAd> ad_;
};

}  // namespace cs
